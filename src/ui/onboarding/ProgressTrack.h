#pragma once

#include "ui/onboarding/OnboardingMetrics.h"

#include <QWidget>

// The thin bar under the shell's title: how far through the five numbered pages the user is. Never animated.
class ProgressTrack : public QWidget
{
    Q_OBJECT

public:
    ProgressTrack(const OnboardingMetrics &metrics, bool dark, QWidget *parent = nullptr);
    void setFraction(double fraction);
    double fraction() const { return m_fraction; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    OnboardingMetrics m_metrics;
    bool m_dark = false;
    double m_fraction = 0;
};
