#pragma once

#include "ui/onboarding/OnboardingMetrics.h"

#include <QWidget>

// One page of the wizard, laid out on the design canvas. The window's one Return shortcut asks the page showing to
// run its default action.
class OnboardingPage : public QWidget
{
    Q_OBJECT

public:
    OnboardingPage(const OnboardingMetrics &metrics, bool dark, QWidget *parent = nullptr)
        : QWidget(parent), m_metrics(metrics), m_dark(dark)
    {
    }
    // Runs the page's default action; false when it has none right now.
    virtual bool activateDefault() { return false; }

    const OnboardingMetrics &metrics() const { return m_metrics; }
    bool isDark() const { return m_dark; }

private:
    OnboardingMetrics m_metrics;
    bool m_dark = false;
};
