// The executable's application object (OrvelApp::run, with its loop, its quit and its end) in a process of its own, on
// a card folder the test gives it, for tests that quit it while a device hangs. Its home and XDG folders, its display
// (offscreen) and its session bus come from the environment the test sets; the ledger is the one the application keeps
// there.
//   orvel_quit_child <scenario> <card folder under /media> <destination> <quit budget in ms>
// Scenarios:
//   offload  starts an offload and prints "copying" once a first copy is recorded; the test then asks it to end
//            (SIGTERM, as the session does).
//   preview  offloads the card whole and prints "offloaded"; once the test writes a line to its standard input (the
//            card has stopped answering), it opens the first clip's preview and, while the preview still loads, quits
//            as File ▸ Quit does, printing "quitting".
//   again    a later start: prints "found <offloaded> <missing> <new>", offloads what is new, prints "copied <count>"
//            and quits.
// From the moment it waits for the quit, it prints "quit" when the quit starts and "hidden <what still ran then>" when
// the main window hides ("late" once the model's shutdown has begun) (Qt closes the windows as it ends the loop, before the quit starts; Orvel hides whatever is
// left as the quit starts).
// Exit status: what the application's run returns (0), 2 on misuse, 4 when a step never came.
#include "app/ModelFixture.h"
#include "orvel/OrvelApp.h"
#include "platform/DeviceWork.h"
#include "orvel/MainWindowStages.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MediaPreviewWindow.h"
#include "support/HangLimit.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

void say(const QString &line)
{
    std::fprintf(stdout, "%s\n", qUtf8Printable(line));
    std::fflush(stdout);
}

[[noreturn]] void fail(const QString &why)
{
    say(QStringLiteral("failed: ") + why);
    std::fflush(nullptr);
    std::_Exit(4);
}

// Tells what still ran at the moment the main window hid.
class HideWatch : public QObject
{
public:
    HideWatch(OrvelApp &app, QString scenario) : m_app(app), m_scenario(std::move(scenario)) {}

    // Set once the scenario waits for the quit.
    bool armed = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && watched == m_app.window() && armed) {
            // Hidden at once: before the quit waited for anything, the model's shutdown included.
            QString what = QStringLiteral("late");
            if (m_app.model()->isShutDown()) {
            } else if (m_scenario == QLatin1String("offload")) {
                const auto session = m_app.model()->cardController().session();
                what = session && session->phase() == OffloadSession::Phase::running ? QStringLiteral("offload")
                                                                                      : QStringLiteral("nothing");
            } else {
                MediaPreviewWindow *preview = m_app.stages()->preview().window();
                what = preview && preview->shownPane() == QLatin1String("loading") ? QStringLiteral("preview")
                                                                                   : QStringLiteral("nothing");
            }
            say(QStringLiteral("hidden ") + what);
        }
        return false;
    }

private:
    OrvelApp &m_app;
    QString m_scenario;
};

bool waitForScannedCard(AppModel &model)
{
    return waitUntil([&] { return model.cardController().session() && !model.cardController().isScanning(); });
}

// The copies the offload made; fails when it did not finish.
qsizetype offloadWhole(AppModel &model)
{
    if (!waitUntil([&] { return !model.offloadController().offloadBlocker(); }))
        fail(QStringLiteral("blocked: ") + model.offloadController().offloadBlocker().value_or(QString()));
    const std::shared_ptr<OffloadSession> session = model.cardController().session();
    model.offloadController().startOffload();
    if (!waitUntil(
            [&] {
                return session->phase() == OffloadSession::Phase::finished && !model.cardController().isScanning();
            }))
        fail(QStringLiteral("the offload did not finish"));
    if (session->summary() && session->summary()->failed > 0)
        fail(QStringLiteral("the offload failed: ") + session->summary()->failures.join(u'|'));
    return session->copiedPaths().size();
}

void drive(OrvelApp &app, HideWatch &watch, const QString &scenario)
{
    AppModel &model = *app.model();
    if (!waitForScannedCard(model))
        fail(QStringLiteral("the card was never scanned"));
    if (scenario == QLatin1String("offload")) {
        if (!waitUntil([&] { return !model.offloadController().offloadBlocker(); }))
            fail(QStringLiteral("blocked: ") + model.offloadController().offloadBlocker().value_or(QString()));
        model.offloadController().startOffload();
        if (!waitUntil([&] { return !model.cardController().session()->copiedPaths().isEmpty(); }))
            fail(QStringLiteral("no copy was recorded"));
        say(QStringLiteral("copying"));
        watch.armed = true;
        return; // the test ends it
    }
    if (scenario == QLatin1String("preview")) {
        (void)offloadWhole(model);
        say(QStringLiteral("offloaded"));
        std::string line;
        std::getline(std::cin, line);
        MediaStageModel &stage = app.stages()->mediaStage();
        // The lists of what was copied are made off the main thread and arrive on a later turn.
        if (!waitUntil([&] { return !stage.order().isEmpty(); }))
            fail(QStringLiteral("no clip to preview"));
        stage.listSelection().showPreview(stage.order().first());
        MediaPreviewWindow *preview = app.stages()->preview().window();
        if (!preview || !waitUntil([&] { return preview->isVisible(); }))
            fail(QStringLiteral("the preview did not open"));
        if (preview->shownPane() != QLatin1String("loading"))
            fail(QStringLiteral("the preview was not loading but showed ") + preview->shownPane());
        // Its decode has started reading the card, and hangs there.
        if (!waitUntil([] { return DeviceWork::runningJobs() > 0; }))
            fail(QStringLiteral("the preview's decode never started"));
        // File ▸ Quit Orvel, from the main window's menu.
        QAction *quit = app.window()->findChild<QAction *>(QStringLiteral("quit"));
        if (!quit)
            fail(QStringLiteral("the window has no Quit command"));
        say(QStringLiteral("quitting"));
        watch.armed = true;
        quit->trigger();
        return;
    }
    const CardInventory inventory = model.cardController().session()->inventory();
    say(QStringLiteral("found %1 %2 %3")
            .arg(inventory.offloaded.size())
            .arg(inventory.missing.size())
            .arg(inventory.newClips.size()));
    qsizetype copied = 0;
    if (!inventory.newClips.isEmpty())
        copied = offloadWhole(model);
    say(QStringLiteral("copied %1").arg(copied));
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const QStringList scenarios{QStringLiteral("offload"), QStringLiteral("preview"), QStringLiteral("again")};
    bool budgetOk = false;
    const int budget = arguments.size() == 5 ? arguments[4].toInt(&budgetOk) : 0;
    if (arguments.size() != 5 || !scenarios.contains(arguments[1]) || !budgetOk) {
        std::fprintf(stderr, "usage: orvel_quit_child offload|preview|again <card folder> <destination> <budget ms>\n");
        return 2;
    }
    const QString scenario = arguments[1];
    const QString cardRoot = arguments[2];
    const QString destination = arguments[3];

    OrvelApp::Options options;
    options.checkForUpdates = false;
    options.onboarding = false;
    options.quitBudgetMsecs = budget;
    DesktopAppearance desktop;
    desktop.reducedMotion = true;
    options.desktop = desktop;
    options.parts = [cardRoot](AppModel::Parts &parts) {
        auto source = std::make_unique<ModelMountSource>();
        source->add(cardRoot, QStringLiteral("HANGCARD"), QStringLiteral("0000-HANG"));
        parts.watcher = std::make_unique<VolumeWatcher>(std::move(source));
        parts.ejector = std::make_shared<FakeEjector>();
        parts.durationReader = std::make_shared<GatedReader>();
    };
    options.settings = [destination](AppModel &model) {
        model.settings().setDestinationPath(destination);
        model.settings().setLastProject(QStringLiteral("Hang"));
        model.settings().setSkipShortClips(false);
    };
    // Connected before the application connects its quit: this runs first, as the quit starts.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, [] { say(QStringLiteral("quit")); });
    options.assembled = [scenario](OrvelApp &app) {
        auto *watch = new HideWatch(app, scenario);
        watch->setParent(app.window());
        app.window()->installEventFilter(watch);
        QTimer::singleShot(0, app.window(), [&app, watch, scenario] { drive(app, *watch, scenario); });
    };
    OrvelApp orvel(application, std::move(options));
    return orvel.run();
}
