#pragma once

#include "ui/onboarding/OnboardingMetrics.h"

#include <QWidget>

// A keyboard key as a label on the dark pages ("Return ↩", "Ctrl+,").
class Keycap : public QWidget
{
    Q_OBJECT

public:
    Keycap(const QString &text, const OnboardingMetrics &metrics, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    OnboardingMetrics m_metrics;
};
