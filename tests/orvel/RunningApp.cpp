/*
 * Runs the whole application inside the test process for a temporary user and drives its window
 * with simulated mouse clicks. The constructor redirects the environment first, then assembles the
 * application and keeps plain pointers to its parts; the destructor goes the other way,
 * application first and environment last. The waiting methods poll live widgets and the model
 * through waitUntil until a state holds or time runs out, so a test calls them before it reads or
 * clicks. Environment variables belong to the process, so objects whose lives overlap must end in
 * the reverse order of their start.
 */
#include "RunningApp.h"

#include "app/TestCardsMountSource.h"
#include "orvel/AppDelegate.h"
#include "orvel/MainWindowStages.h"
#include "orvel/OrvelApp.h"
#include "stores/DefaultsStore.h"
#include "ui/main/CardStageView.h"
#include "ui/main/ClipsStageView.h"
#include "ui/main/CompletionRow.h"
#include "ui/main/ContentView.h"
#include "ui/main/MainWindow.h"
#include "ui/main/ReadyRow.h"
#include "ui/main/StaggeredReveal.h"
#include "ui/theme/ThemeProminentButton.h"
#include "support/HangLimit.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QMenu>
#include <QTest>

RunningApp::RunningApp() : RunningApp(Setup())
{
}

RunningApp::RunningApp(const Setup &setup)
{
    const QString home = folder.filePath(QStringLiteral("home"));
    const QHash<QByteArray, QString> environment{
        {"HOME", home},
        {"XDG_CONFIG_HOME", home + QStringLiteral("/.config")},
        {"XDG_DATA_HOME", home + QStringLiteral("/.local/share")},
        {"XDG_STATE_HOME", home + QStringLiteral("/.local/state")},
        {"XDG_CACHE_HOME", home + QStringLiteral("/.cache")},
        // Nothing listens here: no notification service, as on the machines the tests run on.
        {"DBUS_SESSION_BUS_ADDRESS", setup.sessionBus.isEmpty()
                                         ? QStringLiteral("unix:path=") + folder.filePath(QStringLiteral("no-session-bus"))
                                         : setup.sessionBus},
    };
    for (auto it = environment.cbegin(); it != environment.cend(); ++it) {
        // qgetenv gives a null array for a variable that was unset and an empty, non-null one for
        // a variable set to nothing; the destructor relies on that difference.
        outerEnvironment.insert(it.key(), qgetenv(it.key().constData()));
        qputenv(it.key().constData(), QFile::encodeName(it.value()));
    }
    // Only the home folder itself is made here; the XDG paths are just named in the environment.
    QDir().mkpath(home);

    OrvelApp::Options options;
    options.installLog = false;
    options.installCrashHandler = false;
    options.installDesktopFiles = false;
    options.checkForUpdates = false;
    options.onboarding = setup.onboarding;
    options.exitPastBudget = false;
    if (setup.quitBudgetMsecs)
        options.quitBudgetMsecs = *setup.quitBudgetMsecs;
    options.version = QStringLiteral("0.1.0");
    DesktopAppearance desktop;
    desktop.reducedMotion = !setup.motion;
    options.desktop = desktop;
    // The machine's other cards (one in a reader, those of tests running meanwhile) stay out of the application
    // under test, unless the test's own parts bring another watcher.
    options.parts = [parts = setup.parts, path = folder.path()](AppModel::Parts &p) {
        // Set before the test's own function runs, so that function can still replace it.
        p.watcher = testCardsWatcher();
        if (parts)
            parts(p, path);
    };
    options.settings = setup.settings;
    options.frameClock = setup.frameClock;
    // The test must already have made a QApplication: the cast gives null for a plain
    // QCoreApplication, and its result is dereferenced at once.
    app = std::make_unique<OrvelApp>(*qobject_cast<QApplication *>(QCoreApplication::instance()), std::move(options));
    app->assemble();
    // Borrowed pointers, read only after assemble() and not to be used once app is reset.
    defaults = &app->defaults();
    model = app->model();
    window = app->window();
    content = app->content();
    delegate = app->delegate();
    stages = app->stages();
}

RunningApp::~RunningApp()
{
    // The application's own quit and teardown.
    app.reset();
    for (auto it = outerEnvironment.cbegin(); it != outerEnvironment.cend(); ++it) {
        if (it.value().isNull())
            qunsetenv(it.key().constData());
        else
            qputenv(it.key().constData(), it.value());
    }
}

bool RunningApp::quit()
{
    return app->shutDown();
}

bool RunningApp::offloadReady(int msecs) const
{
    auto *ready = window->findChild<ReadyRow *>(QStringLiteral("readyRow"));
    if (!ready)
        return false;
    ThemeProminentButton *offload = ready->offloadButton();
    // Qt reports a widget as visible or enabled only if its ancestors are too, so a hidden or
    // disabled parent also keeps this waiting.
    return waitUntil([&] { return offload->isVisible() && offload->isEnabled(); }, msecs);
}

bool RunningApp::clickOffload(int msecs) const
{
    if (!offloadReady(msecs))
        return false;
    // The second lookup needs no null check because offloadReady() succeeds only after finding the
    // row.
    QTest::mouseClick(window->findChild<ReadyRow *>(QStringLiteral("readyRow"))->offloadButton(), Qt::LeftButton);
    return true;
}

bool RunningApp::showsScannedCard(const QString &mountPoint, int msecs) const
{
    const CardController &cards = model->cardController();
    // The session is tested for null on each poll before its card is read, so this may be called
    // before any card has appeared.
    return waitUntil(
        [&] { return cards.session() && cards.session()->card().url == mountPoint && !cards.isScanning(); }, msecs);
}

OnboardingWindow *RunningApp::waitForWizard(int msecs) const
{
    OnboardingWindow *wizard = nullptr;
    if (!waitUntil([&] { return (wizard = delegate->onboarding().current()) != nullptr; }, msecs))
        return nullptr;
    return wizard;
}

CompletionRow *RunningApp::waitForCompletion(int msecs) const
{
    // Both waits share one deadline: with 10000 ms, a run that finishes after 7000 leaves the row
    // 3000 to settle.
    const QDeadlineTimer deadline(msecs);
    // A session must already exist when this is called, since it is dereferenced without a test.
    if (!waitUntil([&] { return model->cardController().session()->phase() == OffloadSession::Phase::finished; },
                   int(deadline.remainingTime())))
        return nullptr;
    auto *completion = window->findChild<CompletionRow *>(QStringLiteral("completionRow"));
    // The row has faded in once its host drops the fading effect.
    const auto settled = [&] {
        return completion->isVisible() && !completion->parentWidget()->graphicsEffect()
            && !model->cardController().isScanning();
    };
    // The null test has to come first, because settled dereferences the row.
    if (!completion || !waitUntil(settled, int(deadline.remainingTime())))
        return nullptr;
    return completion;
}

bool RunningApp::filesToCopyCameIn(int msecs) const
{
    // A missing stage gives false at once; only the entrance is waited for.
    auto *media = window->findChild<ClipsStageView *>(QStringLiteral("mediaStage"));
    if (!media)
        return false;
    const StaggeredReveal &entrance = *media->reveal();
    return waitUntil([&] { return entrance.isRevealed() && !entrance.isMoving(); }, msecs);
}

bool RunningApp::triggerCardAction(const QString &text) const
{
    CardStageView *stage = window->findChild<CardStageView *>(QStringLiteral("cardStage"));
    if (!stage)
        return false;
    // The actions take no press for a moment after the rows changed without the user (a card came or went).
    if (!waitUntil([&] { return stage->actionsTakePresses(); }))
        return false;
    // Read after the wait, so that the position belongs to the rows as they stand when the click
    // is sent.
    const QRect button = stage->actionsButtonRect();
    if (button.isEmpty())
        return false;
    // An item view takes its mouse events on the viewport, so the rectangle has to be in viewport
    // coordinates.
    QTest::mouseClick(stage->list()->viewport(), Qt::LeftButton, {}, button.center());
    QMenu *menu = nullptr;
    if (!waitUntil(
            [&] {
                // Menus that are hidden may still be children of the stage, so only a visible one
                // counts as opened.
                for (QMenu *open : stage->findChildren<QMenu *>())
                    if (open->isVisible())
                        menu = open;
                return menu != nullptr;
            }))
        return false;
    for (QAction *action : menu->actions()) {
        // The text must match in full, including any mnemonic ampersand, and a disabled item is
        // passed over.
        if (action->text() == text && action->isEnabled()) {
            action->trigger();
            // Triggering the action directly, unlike clicking its item, does not close the menu.
            menu->close();
            return true;
        }
    }
    return false;
}
