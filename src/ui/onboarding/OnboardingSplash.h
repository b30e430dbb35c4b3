#pragma once

#include "ui/onboarding/OnboardingPage.h"

#include <functional>

class QPushButton;

// The dark welcome page: our picture, the wordmark, the headline, three feature pills, "Get started" and
// "Skip setup", and the version line. Nothing on it moves.
class OnboardingSplash : public OnboardingPage
{
    Q_OBJECT

public:
    OnboardingSplash(std::function<void()> start, std::function<void()> skip, const QString &version,
                     const OnboardingMetrics &metrics, QWidget *parent = nullptr);

    // Return: "Get started".
    bool activateDefault() override;
    QPushButton *startButton() const { return m_start; }

    // "Version 2.0", or "Orvel" without a version.
    static QString versionText(const QString &version);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void()> m_startAction;
    std::function<void()> m_skipAction;
    QPushButton *m_start = nullptr;
};
