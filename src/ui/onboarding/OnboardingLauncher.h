#pragma once

#include "platform/DeviceWork.h"
#include "ui/onboarding/OnboardingWindow.h"

#include <QObject>
#include <QPointer>

class AppSettings;
class Defaults;
class DestinationStore;
class Ledger;
class PresetStore;
class VolumeWatcher;

// Decides once per launch whether the first-run wizard is shown and holds the one open wizard window. The drive
// list of the destination page is read on its own thread while the window opens; the launcher waits a moment for it
// when it goes, and leaves behind a listing stuck on a drive that stopped answering. The window goes with the launcher.
class OnboardingLauncher : public QObject
{
    Q_OBJECT

public:
    // What the wizard reads and sets up; all of it outlives the launcher.
    struct Stores
    {
        AppSettings &settings;
        DestinationStore &destinations;
        PresetStore &presets;
        const Ledger &ledger; // earlier offloads make a setup as much as stored settings do
        VolumeWatcher &watcher;
    };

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
    OnboardingWindow *showIfNeeded(Stores stores, Defaults &defaults, Options options);
    OnboardingWindow *current() const { return m_current; }

private:
    QPointer<OnboardingWindow> m_current;
    static constexpr int driveListWaitMsecs = 500;
    DeviceWork m_drives;
};
