/*
 * Shows a fixed text in a capsule that is never squeezed below its size hint. Text, variant and
 * theme are given at construction and have no setters.
 */
#pragma once

#include "ui/onboarding/OnboardingMetrics.h"

#include <QWidget>

// A small capsule label; the green variant marks something good ("SHA-256 verified").
class OnboardingChip : public QWidget
{
    Q_OBJECT

public:
    OnboardingChip(const QString &text, bool green, const OnboardingMetrics &metrics, bool dark,
                   QWidget *parent = nullptr);
    QString text() const { return m_text; }
    bool isGreen() const { return m_green; }
    QColor textColor() const;
    QColor fill() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Shared by measuring and painting, so the text fits the size asked for.
    QFont chipFont() const;

    QString m_text;
    bool m_green = false;
    OnboardingMetrics m_metrics;
    bool m_dark = false;
};
