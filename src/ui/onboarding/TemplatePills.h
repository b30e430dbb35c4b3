#pragma once

#include "ui/onboarding/OnboardingMetrics.h"

#include <QWidget>

// A template shown in one line: literal text in the monospaced face, every braced token as a coloured pill. Never
// compressed or wrapped; its size is its text's.
class TemplatePills : public QWidget
{
    Q_OBJECT

public:
    TemplatePills(const QString &text, qreal points, const OnboardingMetrics &metrics, bool dark,
                  QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    qreal m_points = 12;
    OnboardingMetrics m_metrics;
    bool m_dark = false;
};
