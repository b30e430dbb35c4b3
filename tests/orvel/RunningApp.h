#pragma once

#include "app/AppModel.h"
#include "support/HangLimit.h"

#include <QHash>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

class AppDelegate;
class CompletionRow;
class ContentView;
class DefaultsStore;
class FrameClock;
class MainWindow;
class MainWindowStages;
class OnboardingWindow;
class OrvelApp;

// The executable's own application object (the start-up sequence's model with its import panels, the theme, main
// window, delegate and stages, and its one quit) for a user whose home and XDG folders are new temporary ones,
// on a desktop session without a notification service, so that import prompts are panels; launched, so the main
// window shows (offscreen unless told otherwise), without the first-run wizard unless asked for. Of the system's
// mounts it sees only the card images of the build's tests (TestCardsMountSource). Its theme asks for reduced motion, so
// that a picture of the window shows it settled rather than mid-animation, unless the test asks for motion.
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
        // How long quitting may take (the executable's budget when none); a quit past it leaves what hangs behind and
        // the test goes on.
        std::optional<int> quitBudgetMsecs;
        // The address of the session bus the application talks to; when empty, none answers.
        QString sessionBus;
        // The desktop lets the window move, for a test that follows what it shows while it moves.
        bool motion = false;
        // A clock of the test's own for the theme, whose frames come only when the test ticks them; none: the real one.
        std::function<std::unique_ptr<FrameClock>()> frameClock;
    };

    QTemporaryDir folder;
    QHash<QByteArray, QByteArray> outerEnvironment; // what the process had before, put back at the end
    std::unique_ptr<OrvelApp> app;
    // The application's parts, as it assembled them.
    DefaultsStore *defaults = nullptr;
    AppModel *model = nullptr;
    MainWindow *window = nullptr;
    ContentView *content = nullptr;
    AppDelegate *delegate = nullptr;
    MainWindowStages *stages = nullptr;

    RunningApp();
    explicit RunningApp(const Setup &setup);
    ~RunningApp();
    RunningApp(const RunningApp &) = delete;

    // Waits until the offload bar's Offload button can be pressed: nothing stands in the way, the plan it would start is
    // known and the moment after the card on screen changed has passed; false if not within `msecs`.
    bool offloadReady(int msecs) const;
    // Clicks the offload bar's Offload button once it can be pressed; false if it never could within `msecs` (the
    // model's offloadBlocker() says why).
    bool clickOffload(int msecs) const;
    // Waits until the card mounted at `mountPoint` is the one shown and its scan has ended; false if not within `msecs`.
    bool showsScannedCard(const QString &mountPoint, int msecs) const;
    // The first-run wizard once the launch has opened it; none within `msecs`.
    OnboardingWindow *waitForWizard(int msecs = HangLimit::msecs) const;
    // The finished run's row once it has faded in and the card's scan after the run has ended; none within `msecs`.
    CompletionRow *waitForCompletion(int msecs) const;
    // Waits until the files to copy have come in on the media stage: the entrance they make once per card, which with
    // reduced motion is still a short fade on the theme's clock, has played and ended, so that what the rows or tiles
    // draw is their own look, not a paler moment of it; false if not within `msecs`.
    bool filesToCopyCameIn(int msecs) const;
    // Opens the selected card's actions as its actions button does, once they take a press, and triggers the item
    // called `text`; false when the menu did not open or holds no such item that can be chosen.
    bool triggerCardAction(const QString &text) const;

    // The application's quit, as the end of its event loop runs it; true when it ended within its budget.
    bool quit();

    RunningApp &operator=(const RunningApp &) = delete;
};
