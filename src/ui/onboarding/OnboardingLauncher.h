#pragma once

#include "ui/onboarding/OnboardingWindow.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>

class Defaults;

// Decides once per launch whether the first-run wizard is shown and holds the one open wizard window. The drive
// list of the destination page is read on its own thread while the window opens; the pool is awaited when the
// launcher goes.
class OnboardingLauncher : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        bool enabled = false; // the explicit switch: tests and login launches leave it off
        OnboardingWindow::Routes routes;
        OnboardingDestinationStep::FolderChooser chooser;
        QString home;
        QString version;
        std::optional<QSizeF> visibleArea; // the screen's free area; the primary screen's when none
    };

    explicit OnboardingLauncher(QObject *parent = nullptr);
    ~OnboardingLauncher() override;

    // The launch decision; opens the wizard when it is due. Returns the window it opened, if any.
    OnboardingWindow *showIfNeeded(AppModel &model, Defaults &defaults, Options options);
    OnboardingWindow *current() const { return m_current; }

    static constexpr char demoKey[] = "OrvelDemoOnboarding";

private:
    QPointer<OnboardingWindow> m_current;
    QThreadPool m_pool;
};
