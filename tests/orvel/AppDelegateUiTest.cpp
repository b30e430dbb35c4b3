/*
 * Runs the application delegate with real widgets on a test rig, and checks what a user sees at
 * launch, on closing the window and in the tray menu. Whether a system tray exists is injected as
 * a function, so each test chooses the answer and can even change it midway. Settings and mounted
 * cards come from the rig, and their changes are followed through to the window, the tray icon and
 * the menu. Closing the last window needs a running event loop, so a helper runs one and records
 * whether Qt asked to quit.
 */
#include "orvel/AppDelegate.h"
#include "orvel/EntryFixture.h"
#include "ui/main/MainWindow.h"
#include "stores/SettingKeys.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <limits>

namespace {

// The tray answer is captured by value and stays fixed for the delegate's life. The settings store
// is passed as a bare pointer owned by the rig, so the rig has to be declared before the delegate
// and thus be destroyed after it.
AppDelegate::Options options(EntryRig &rig, bool atLogin, bool tray)
{
    return {atLogin, [tray] { return tray; }, rig.defaults.get(), QStringLiteral("0.1.0")};
}

QStringList texts(std::initializer_list<const char *> lines)
{
    QStringList list;
    for (const char *line : lines)
        list << QString::fromUtf8(line);
    return list;
}

// Separators become an em dash, so that one list comparison covers both the texts and the grouping
// of the menu.
QStringList trayTitles(const TrayItem &tray)
{
    QStringList titles;
    for (const QAction *action : tray.menu()->actions())
        titles << (action->isSeparator() ? QStringLiteral("—") : action->text());
    return titles;
}

// Notes the application's quit request that Qt posts when the last window closes and the quit rule allows it.
class QuitSpy : public QObject
{
public:
    bool quitRequested = false;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == qApp && event->type() == QEvent::Quit)
            quitRequested = true;
        // Returning false lets the event go on to the application, so watching does not alter the
        // quit itself.
        return false;
    }
};

// Ends the loop it runs in; handled after every other posted event, so after Qt's own quit request when there is one.
class LoopEnd : public QObject
{
public:
    std::function<void()> action;
    bool event(QEvent *event) override
    {
        // Other events go to QObject, so only the posted User event can end the loop.
        if (event->type() != QEvent::User)
            return QObject::event(event);
        action();
        return true;
    }
};

// Runs the event loop, closes the main window from inside it and tells whether Orvel quit because of that.
bool quitsWhenClosed(MainWindow &window)
{
    QuitSpy spy;
    qApp->installEventFilter(&spy);
    bool quitByRule = false;
    LoopEnd end;
    end.action = [&] {
        // The flag is read before quit() is called, so the quit that ends the test loop cannot be
        // mistaken for one caused by closing the window.
        quitByRule = spy.quitRequested;
        QCoreApplication::quit();
    };
    // The timer fires only once exec() is running. Closing the window earlier would put the quit
    // request ahead of the loop it is meant to end.
    QTimer::singleShot(0, &window, [&] {
        window.close();
        // Qt delivers posted events by descending priority, so the lowest possible one puts this
        // behind a quit request. It also ends the loop when no such request comes, where exec()
        // would otherwise never return. Qt takes ownership of the event.
        QCoreApplication::postEvent(&end, new QEvent(QEvent::User), std::numeric_limits<int>::min());
    });
    QApplication::exec();
    qApp->removeEventFilter(&spy);
    return quitByRule;
}

TEST(AppDelegate, LaunchShowsTheMainWindowWithItsNameSizesAndMenus)
{
    EntryRig rig;
    MainWindow window;
    AppDelegate delegate(*rig.model, window, options(rig, false, true));
    delegate.launch();

    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.objectName(), QStringLiteral("main"));
    EXPECT_EQ(window.windowRole(), QStringLiteral("main"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Orvel"));
    EXPECT_EQ(window.minimumSize(), QSize(940, 580));
    EXPECT_EQ(window.size(), QSize(1080, 660));
    EXPECT_EQ(WindowAccess::window(), &window);
    QStringList menus;
    for (const QAction *action : window.menuBar()->actions())
        menus << action->text();
    EXPECT_EQ(menus, (QStringList{QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("&Help")}));
}

// After the name come four inputs (atLogin to tray), then the three expected results. The rows are
// filled by position, so reordering the fields would silently change their meaning, as all of them
// are bool.
struct LaunchCase
{
    const char *name;
    bool atLogin;
    bool keepRunning;
    bool showIcon;
    bool tray;
    bool windowShown;
    bool trayIcon;
    bool note;
};

// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const LaunchCase &c, std::ostream *os)
{
    *os << c.name;
}

class LaunchRules : public testing::TestWithParam<LaunchCase>
{
};

// The rows follow three rules. The window stays hidden only for a login start with keep running on
// and a tray present. The icon needs keep running, the show-icon setting and a tray together. The
// note appears when keep running is on but there is no tray.
TEST_P(LaunchRules, WindowTrayIconNoteAndQuitRule)
{
    const LaunchCase &c = GetParam();
    EntryRig rig(c.keepRunning, c.showIcon);
    MainWindow window;
    AppDelegate delegate(*rig.model, window, options(rig, c.atLogin, c.tray));
    delegate.launch();

    EXPECT_EQ(window.isVisible(), c.windowShown);
    EXPECT_EQ(delegate.tray().isInstalled(), c.trayIcon);
    EXPECT_EQ(bool(delegate.trayNote()), c.note);
    EXPECT_EQ(delegate.keepsRunning(), c.keepRunning && c.tray);
    // Qt's own quit rule must be the exact opposite of keepsRunning(). With keep running on but no
    // tray, closing the window has to quit, or Orvel would go on with no way to reach it.
    EXPECT_EQ(QGuiApplication::quitOnLastWindowClosed(), !(c.keepRunning && c.tray));
    if (c.note) {
        EXPECT_EQ(delegate.trayNote()->text(), AppDelegate::trayNoteTitle());
        // Showing the note also records that it was shown, which is what holds it back at later
        // launches.
        EXPECT_TRUE(rig.defaults->boolValue(QString::fromLatin1(SettingKeys::trayMissingNoteShown)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchRules,
    testing::Values(
        // name, at login, keep running, show icon, tray | window, tray icon, note
        LaunchCase{"LoginKeepingRunningStaysInTheTray", true, true, true, true, false, true, false},
        LaunchCase{"LoginWithoutKeepRunningShowsTheWindow", true, false, true, true, true, false, false},
        LaunchCase{"LoginWithoutATrayShowsTheWindowAndSaysWhy", true, true, true, false, true, false, true},
        LaunchCase{"LoginKeepingRunningWithTheIconHiddenShowsNoWindow", true, true, false, true, false, false, false},
        LaunchCase{"UserLaunchKeepingRunning", false, true, true, true, true, true, false},
        LaunchCase{"UserLaunchWithoutATray", false, true, true, false, true, false, true},
        LaunchCase{"UserLaunchPlain", false, false, true, false, true, false, false}),
    [](const testing::TestParamInfo<LaunchCase> &info) { return std::string(info.param.name); });

// Two delegates run one after the other on the same rig, which stands for two launches sharing one
// settings store. The inner scope destroys the first delegate and window before the second pair is
// made.
TEST(AppDelegate, TheNoteAboutAMissingTrayIsShownOnceEver)
{
    EntryRig rig(false);
    {
        MainWindow window;
        AppDelegate delegate(*rig.model, window, options(rig, false, false));
        delegate.launch();
        // Keep running is off in this rig, so a missing tray is not worth a note yet.
        EXPECT_FALSE(delegate.trayNote());
        rig.model->settings().setKeepRunningInMenuBar(true); // switched on later, still no tray
        ASSERT_TRUE(delegate.trayNote());
        delegate.trayNote()->close();
    }
    MainWindow window;
    AppDelegate delegate(*rig.model, window, options(rig, false, false));
    delegate.launch();
    // The conditions for the note still hold, as keep running is on and there is no tray, so only
    // the stored record can suppress it.
    EXPECT_FALSE(delegate.trayNote());
}

struct QuitCase
{
    const char *name;
    bool keepRunning;
    bool tray;
    bool quits;
};

void PrintTo(const QuitCase &c, std::ostream *os)
{
    *os << c.name;
}

class QuitRule : public testing::TestWithParam<QuitCase>
{
};

TEST_P(QuitRule, ClosingTheMainWindow)
{
    const QuitCase &c = GetParam();
    EntryRig rig(c.keepRunning);
    MainWindow window;
    AppDelegate delegate(*rig.model, window, options(rig, false, c.tray));
    delegate.launch();
    // An open note would be another window, so it is closed first to make the main window the last
    // one.
    if (delegate.trayNote())
        delegate.trayNote()->close();
    EXPECT_EQ(quitsWhenClosed(window), c.quits);
    EXPECT_FALSE(window.isVisible());
}

// Orvel stays only when keep running and a tray are both present; the other three combinations
// quit.
INSTANTIATE_TEST_SUITE_P(Cases, QuitRule,
                         testing::Values(QuitCase{"KeepRunningWithATrayStays", true, true, false},
                                         QuitCase{"KeepRunningWithoutATrayQuits", true, false, true},
                                         QuitCase{"OffWithATrayQuits", false, true, true},
                                         QuitCase{"OffWithoutATrayQuits", false, false, true}),
                         [](const testing::TestParamInfo<QuitCase> &info) { return std::string(info.param.name); });

TEST(QuitRule, ATrayThatGoesAwayBeforeTheWindowClosesNoLongerKeepsOrvelRunning)
{
    EntryRig rig(true);
    MainWindow window;
    bool tray = true;
    // Here the tray answer is captured by reference, so changing the variable after launch changes
    // what the delegate is told. The variable is declared before the delegate and so outlives it.
    AppDelegate delegate(*rig.model, window, {false, [&tray] { return tray; }, rig.defaults.get(), {}});
    delegate.launch();
    EXPECT_TRUE(delegate.tray().isInstalled());
    // Nothing announces this change. The delegate has to ask again by the time the window closes;
    // an answer kept from launch would leave Orvel running without an icon.
    tray = false;
    EXPECT_TRUE(quitsWhenClosed(window));
    EXPECT_FALSE(delegate.tray().isInstalled());
}

TEST(AppDelegate, ReopenShowsTheClosedMainWindowAgain)
{
    EntryRig rig(true);
    MainWindow window;
    AppDelegate delegate(*rig.model, window, options(rig, false, true));
    delegate.launch();
    window.close();
    EXPECT_FALSE(window.isVisible());
    delegate.reopen();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(WindowAccess::window(), &window);
}

TEST(AppDelegate, TheModelAsksThroughTheWindowsOnTheMainWindow)
{
    EntryRig rig;
    MainWindow window;
    AppDelegate delegate(*rig.model, window, options(rig, false, false));
    delegate.launch();
    EXPECT_TRUE(delegate.windows().hasVisibleMainWindow());
    // A minimized window does not count as visible, so asking for the main window has to restore
    // it, not merely find it open.
    window.showMinimized();
    EXPECT_FALSE(delegate.windows().hasVisibleMainWindow());
    delegate.windows().showMainWindow(true);
    EXPECT_TRUE(delegate.windows().hasVisibleMainWindow());
}

TEST(AppDelegate, HelpAcknowledgementsShowsTheShippedNotices)
{
    EntryRig rig;
    MainWindow window;
    AppDelegate delegate(*rig.model, window, options(rig, false, false));
    delegate.launch();
    window.findChild<QAction *>(QStringLiteral("acknowledgements"))->trigger();
    ASSERT_NE(delegate.acknowledgements().window(), nullptr);
    EXPECT_TRUE(delegate.acknowledgements().window()->isVisible());
    EXPECT_TRUE(delegate.acknowledgements().textView()->toPlainText().contains(QStringLiteral("OpenSSL")));
    // The second trigger must reuse the existing window. Counting top-level widgets by object name
    // would reveal a second one even if it were hidden.
    window.findChild<QAction *>(QStringLiteral("acknowledgements"))->trigger();
    const QWidgetList windows = QApplication::topLevelWidgets();
    EXPECT_EQ(std::count_if(windows.begin(), windows.end(),
                            [](const QWidget *w) { return w->objectName() == QStringLiteral("acknowledgements"); }),
              1);
}

TEST(TrayItem, FollowsTheSettingsAndRebuildsItsMenuOnChanges)
{
    EntryRig rig(true);
    MainWindow window;
    AppDelegate delegate(*rig.model, window, options(rig, false, true));
    delegate.launch();
    TrayItem &tray = delegate.tray();
    ASSERT_TRUE(tray.isInstalled());
    EXPECT_EQ(tray.icon()->toolTip(), QStringLiteral("Orvel"));
    EXPECT_EQ(tray.icon()->contextMenu(), tray.menu());
    // With no card mounted, a placeholder entry takes the place of the import entries.
    EXPECT_EQ(trayTitles(tray), texts({"Open Orvel", "—", "No Cards Connected", "—", "Pause Detection",
                                             "Settings…", "—", "Quit Orvel"}));

    rig.mounts->mount(QStringLiteral("/media/tester/A001"), QStringLiteral("A001"));
    // Qt reads a single & in a menu text as a shortcut marker, so the name R&D has to appear as
    // R&&D in the action's text.
    rig.mounts->mount(QStringLiteral("/media/tester/R&D"), QStringLiteral("R&D"));
    // The rebuild after a mount arrives through the event loop, so the new titles are compared
    // only after events have been processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(trayTitles(tray), texts({"Open Orvel", "—", "Cards && Drives", "Import from A001…",
                                             "Import from R&&D…", "—", "Pause Detection", "Settings…", "—",
                                             "Quit Orvel"}));

    tray.menu()->findChild<QAction *>(QStringLiteral("pause"))->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(rig.model->importPrompter().isPaused());
    EXPECT_TRUE(trayTitles(tray).contains(QStringLiteral("Resume Detection")));

    // Settings take effect at once, with no event processing in between. Turning off either the
    // icon setting or keep running removes the icon.
    rig.model->settings().setShowMenuBarIcon(false);
    EXPECT_FALSE(tray.isInstalled());
    rig.model->settings().setShowMenuBarIcon(true);
    EXPECT_TRUE(tray.isInstalled());
    rig.model->settings().setKeepRunningInMenuBar(false);
    EXPECT_FALSE(tray.isInstalled());
}

TEST(TrayItem, MenuIsRebuiltWhenItOpensAndItsActionsReachTheModelAndWindows)
{
    EntryRig rig(true);
    MainWindow window;
    // Starting as if at login with a tray keeps the main window hidden, so that its later
    // appearance can be credited to a menu action.
    AppDelegate delegate(*rig.model, window, options(rig, true, true));
    delegate.launch();
    ASSERT_FALSE(window.isVisible());
    TrayItem &tray = delegate.tray();
    int quits = 0;
    // The quit action is replaced by a counter, so triggering it does not stop the test's own
    // application.
    tray.quit = [&] { ++quits; };

    // A change not yet delivered is picked up as the menu opens.
    rig.mounts->mount(QStringLiteral("/media/tester/B002"), QStringLiteral("B002"));
    Q_EMIT tray.menu()->aboutToShow();
    QList<QAction *> imports;
    for (QAction *action : tray.menu()->actions())
        if (action->objectName() == QStringLiteral("importCard"))
            imports << action;
    ASSERT_EQ(imports.size(), 1);
    EXPECT_EQ(imports[0]->data().toString(), QStringLiteral("/media/tester/B002"));

    // An entry for a card pulled out after the menu was built does nothing.
    rig.mounts->unmount(QStringLiteral("/media/tester/B002"));
    // No events are processed between the unmount and this trigger, so the menu still holds the
    // outdated entry. Handling them first could rebuild the menu and leave the stored pointer
    // dangling.
    imports[0]->trigger();
    EXPECT_FALSE(window.isVisible());
    QCoreApplication::processEvents();

    rig.mounts->mount(QStringLiteral("/media/tester/B002"), QStringLiteral("B002"));
    Q_EMIT tray.menu()->aboutToShow();
    // The entry is looked up afresh, because the menu has been rebuilt since the earlier list was
    // collected.
    tray.menu()->findChild<QAction *>(QStringLiteral("importCard"))->trigger();
    // The selected card is identified by its mount path, the same value the menu entry carries as
    // its data.
    EXPECT_EQ(rig.model->cardController().selectedCardID(), QStringLiteral("/media/tester/B002"));
    EXPECT_TRUE(window.isVisible()); // brought forward for the import

    window.close();
    tray.menu()->findChild<QAction *>(QStringLiteral("openOrvel"))->trigger();
    EXPECT_TRUE(window.isVisible());
    window.close();
    tray.menu()->findChild<QAction *>(QStringLiteral("settings"))->trigger();
    ASSERT_NE(delegate.settings().window(), nullptr);
    EXPECT_TRUE(delegate.settings().window()->isVisible());
    EXPECT_FALSE(window.isVisible()); // the settings window is not the main window
    tray.menu()->findChild<QAction *>(QStringLiteral("quit"))->trigger();
    EXPECT_EQ(quits, 1);
}

} // namespace
