// The executable's application object in a process of its own, on the X display the test gives it (Xvfb with a
// window manager, QT_QPA_PLATFORM=xcb), so that the test can click and grab its windows through the X server as a
// user's pointer and screen meet them. The test finds what to click and where to look by asking; it never reaches
// into the widgets otherwise. Its home and XDG folders come from the environment the test sets.
//   orvel_screen_child light|dark [destination folder] [--no-cards | --card <mount point> [--held-eject]]
// starts in that appearance (copying into the destination folder, when one is given) and prints "ready" once the main
// window is on screen. With --no-cards it watches a list of cards of its own that stays empty: no card mounted on the
// machine, before or while it runs, takes the selection and closes what it shows; with --card it sees the machine's
// mounts narrowed to the test's card at that mount point, which no other card can take the selection from. With
// --held-eject a card's eject hangs until the test lets it go, and then fails as a card in use does. Then one
// command a line on standard input, each answered with one line:
//   rect <object name>     the global rectangle "x y w h" of the visible widget of that name in any window, or "none"
//   button <action name>   the same for the main window's toolbar button of that action
//   settings <pane>        opens the settings window on that pane (as "settingsTab" stores it): "ok" or "none"
//   preview <file>         opens the preview window on that file, as a double-click on its tile does: "ok"
//   recent                 toggles the recent offloads, as their toolbar button does: "ok"
//   favorites              toggles the favourite destinations, as the destination picker does: "ok", or "none"
//   hint <subject>         toggles the help of the main window's info symbol about that subject, as a click on it
//                          does: "ok", or "none" when none is on screen
//   card-menu              opens the selected card's actions, as Return on its row does: "ok", or "none" when
//                          no row offers them
//   favorite <folder>      adds that folder to the favourite destinations, as Settings ▸ Destinations does: "ok"
//   eject                  ejects the selected card, as "Eject Card" does: "ok", or "none" without one
//   let-go                 with --held-eject, lets the eject asked for go on, to fail: "ok"
//   quit                   quits as File ▸ Quit does (no answer)
// Exit status: what the application's run returns (0), 2 on misuse.
#include "app/ModelFixture.h"
#include "app/cards/CardActions.h"
#include "app/cards/CardController.h"
#include "app/TestCardsMountSource.h"
#include "orvel/AppDelegate.h"
#include "orvel/MainWindowStages.h"
#include "orvel/OrvelApp.h"
#include "stores/DestinationStore.h"
#include "ui/destination/DestinationPicker.h"
#include "ui/main/CardStageView.h"
#include "ui/main/MainToolbar.h"
#include "ui/main/MainWindow.h"
#include "ui/settings/SettingsTab.h"
#include "ui/theme/InfoHint.h"
#include "support/HangLimit.h"

#include <QAction>
#include <QApplication>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString &line)
{
    std::fprintf(stdout, "%s\n", qUtf8Printable(line));
    std::fflush(stdout);
}

QString describe(const QWidget *widget)
{
    if (!widget || !widget->isVisible())
        return QStringLiteral("none");
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    return QStringLiteral("%1 %2 %3 %4").arg(at.x()).arg(at.y()).arg(widget->width()).arg(widget->height());
}

QWidget *visibleNamed(const QString &name)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        if (window->objectName() == name)
            return window;
        for (QWidget *widget : window->findChildren<QWidget *>(name))
            if (widget->isVisible())
                return widget;
    }
    return nullptr;
}

// The ejector of --held-eject: every eject waits for the test, then fails.
const std::shared_ptr<FakeEjector> &heldEjector()
{
    static const std::shared_ptr<FakeEjector> ejector = [] {
        auto made = std::make_shared<FakeEjector>();
        made->gate.acquire(1000);
        made->result = Failure{QStringLiteral("Target is busy")};
        return made;
    }();
    return ejector;
}

void answer(OrvelApp &app, const QString &line)
{
    const QString command = line.section(u' ', 0, 0);
    const QString argument = line.section(u' ', 1).trimmed();
    if (command == QLatin1String("rect")) {
        say(describe(visibleNamed(argument)));
    } else if (command == QLatin1String("button")) {
        MainToolbar *toolbar = app.window()->toolbar();
        QAction *action = toolbar ? toolbar->findChild<QAction *>(argument) : nullptr;
        say(describe(action ? toolbar->widgetForAction(action) : nullptr));
    } else if (command == QLatin1String("settings")) {
        const std::optional<SettingsTab> tab = SettingsTabs::fromRawValue(argument);
        if (tab)
            app.delegate()->settings().show(*tab);
        say(tab ? QStringLiteral("ok") : QStringLiteral("none"));
    } else if (command == QLatin1String("preview")) {
        const QString name = argument.section(u'/', -1);
        app.stages()->preview().show({{argument, argument, name}}, 0, {});
        say(QStringLiteral("ok"));
    } else if (command == QLatin1String("recent")) {
        app.window()->toolbar()->recentAction()->trigger();
        say(QStringLiteral("ok"));
    } else if (command == QLatin1String("favorites")) {
        auto *picker = app.window()->findChild<DestinationPicker *>();
        if (picker)
            picker->showingList() ? picker->closeList() : picker->showList();
        say(picker ? QStringLiteral("ok") : QStringLiteral("none"));
    } else if (command == QLatin1String("hint")) {
        const QList<InfoHint *> hints = app.window()->findChildren<InfoHint *>();
        const auto shown = std::find_if(hints.cbegin(), hints.cend(), [&](InfoHint *hint) {
            return hint->isVisible() && hint->subject() == argument;
        });
        if (shown != hints.cend())
            (*shown)->click();
        say(shown != hints.cend() ? QStringLiteral("ok") : QStringLiteral("none"));
    } else if (command == QLatin1String("card-menu")) {
        auto *stage = app.window()->findChild<CardStageView *>();
        const bool opened = stage && waitUntil([&] { return stage->actionsTakePresses(); }) && stage->openActionsMenu();
        say(opened ? QStringLiteral("ok") : QStringLiteral("none"));
    } else if (command == QLatin1String("favorite")) {
        app.model()->destinations().add(argument);
        say(QStringLiteral("ok"));
    } else if (command == QLatin1String("eject")) {
        const std::optional<CardVolume> card = app.model()->cardController().selectedCard();
        if (card)
            app.model()->cardActions().ejectCard(*card);
        say(card ? QStringLiteral("ok") : QStringLiteral("none"));
    } else if (command == QLatin1String("let-go")) {
        heldEjector()->gate.release(1);
        say(QStringLiteral("ok"));
    } else if (command == QLatin1String("quit")) {
        QCoreApplication::quit();
    } else {
        say(QStringLiteral("unknown"));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QStringList arguments = application.arguments();
    const bool noCards = arguments.removeAll(QStringLiteral("--no-cards")) > 0;
    const bool heldEject = arguments.removeAll(QStringLiteral("--held-eject")) > 0;
    QString card;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--card")); at > 0 && at + 1 < arguments.size()) {
        card = arguments[at + 1];
        arguments.remove(at, 2);
    }
    if (arguments.size() < 2 || arguments.size() > 3
        || (arguments[1] != QLatin1String("light") && arguments[1] != QLatin1String("dark"))) {
        std::fprintf(stderr,
                     "usage: orvel_screen_child light|dark [destination folder] [--no-cards | --card <mount point> "
                     "[--held-eject]]\n");
        return 2;
    }
    const QString destination = arguments.value(2);
    const AppAppearance appearance = arguments[1] == QLatin1String("dark") ? AppAppearance::dark : AppAppearance::light;

    OrvelApp::Options options;
    options.checkForUpdates = false;
    options.onboarding = false;
    options.installDesktopFiles = false;
    // Settled pictures: no animation is caught halfway.
    DesktopAppearance desktop;
    desktop.reducedMotion = true;
    options.desktop = desktop;
    if (noCards) {
        options.parts = [](AppModel::Parts &parts) {
            parts.watcher = std::make_unique<VolumeWatcher>(std::make_unique<ModelMountSource>());
        };
    } else if (!card.isEmpty()) {
        options.parts = [card, heldEject](AppModel::Parts &parts) {
            parts.watcher = std::make_unique<VolumeWatcher>(
                std::make_unique<TestCardsMountSource>([card](const QString &mountPoint) { return mountPoint == card; }));
            if (heldEject)
                parts.ejector = heldEjector();
        };
    }
    options.settings = [appearance, destination](AppModel &model) {
        model.settings().setAppearance(appearance);
        if (!destination.isEmpty())
            model.settings().setDestinationPath(destination);
    };
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    options.assembled = [&](OrvelApp &app) {
        QObject::connect(&input, &QSocketNotifier::activated, app.window(), [&] {
            char buffer[512];
            const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (count <= 0) {
                input.setEnabled(false);
                return;
            }
            pending.append(buffer, count);
            for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
                const QString line = QString::fromUtf8(pending.left(end)).trimmed();
                pending.remove(0, end + 1);
                answer(app, line);
            }
        });
        QTimer::singleShot(0, app.window(), [&app] {
            if (QTest::qWaitForWindowExposed(app.window(), HangLimit::msecs))
                say(QStringLiteral("ready"));
        });
    };
    OrvelApp orvel(application, std::move(options));
    return orvel.run();
}
