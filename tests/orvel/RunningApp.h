#pragma once

#include "app/AppModel.h"

#include <QHash>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class AppDelegate;
class CompletionRow;
class AppMainWindowModel;
class ContentView;
class DefaultsStore;
class MainWindow;
class MainWindowStages;
class ThemeEnvironment;

// The application put together as the executable puts it together (the start-up sequence's model with its import
// panels, the theme, main window, delegate and stages) for a user whose home and XDG folders are new temporary ones,
// on a desktop session without a notification service, so that import prompts are panels; launched, so the main
// window shows (offscreen unless told otherwise), without the first-run wizard unless asked for. Its theme asks for reduced motion, so
// that a picture of the window shows it settled rather than mid-animation.
struct RunningApp
{
    struct Setup
    {
        // Changes the model's parts before it is built (another watcher, reader or ledger); `folder` is a temporary
        // folder beside the user's home.
        std::function<void(AppModel::Parts &, const QString &folder)> parts;
        // Changes the model's settings before the window reads them.
        std::function<void(AppModel &)> settings;
        // Lets the launch open the first-run wizard, as a first start of the executable does.
        bool onboarding = false;
    };

    QTemporaryDir folder;
    QHash<QByteArray, QByteArray> outerEnvironment; // what the process had before, put back at the end
    std::unique_ptr<DefaultsStore> defaults;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<ThemeEnvironment> theme;
    std::unique_ptr<AppMainWindowModel> windowModel;
    std::unique_ptr<MainWindow> window;
    ContentView *content = nullptr;
    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<MainWindowStages> stages;

    RunningApp();
    explicit RunningApp(const Setup &setup);
    ~RunningApp();
    RunningApp(const RunningApp &) = delete;

    // Clicks the offload bar's Offload button once the model lets the offload start; false if it never could within
    // `msecs` (the model's offloadBlocker() says why).
    bool clickOffload(int msecs) const;
    // The finished run's row once it has faded in and the card's scan after the run has ended; none within `msecs`.
    CompletionRow *waitForCompletion(int msecs) const;

    RunningApp &operator=(const RunningApp &) = delete;
};
