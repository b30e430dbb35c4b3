#pragma once

#include "app/destination/PreviewTree.h"
#include "ui/onboarding/OnboardingMetrics.h"

#include <QWidget>

// The indented preview of destination folders: one line per row, 12-point monospaced text, 16 points per level.
class PreviewTreeView : public QWidget
{
    Q_OBJECT

public:
    PreviewTreeView(const OnboardingMetrics &metrics, bool dark, qreal rowHeight, const QString &rootSymbol,
                    QWidget *parent = nullptr);
    void setRows(const QList<PreviewTreeRow> &rows);
    const QList<PreviewTreeRow> &rows() const { return m_rows; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    OnboardingMetrics m_metrics;
    bool m_dark = false;
    qreal m_rowHeight = 20;
    QString m_rootSymbol;
    QList<PreviewTreeRow> m_rows;
};
