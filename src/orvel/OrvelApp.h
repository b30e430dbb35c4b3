#pragma once

#include "app/AppModel.h"
#include "platform/DesktopAppearance.h"
#include "platform/LogSink.h"
#include "stores/DefaultsStore.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class AppDelegate;
class AppMainWindowModel;
class AppearancePortal;
class ContentView;
class FeedFetcher;
class FrameClock;
class MainWindow;
class MainWindowStages;
class QApplication;
class ThemeEnvironment;
class UserActivity;

// The application: everything that lives as long as QApplication, assembled once and ended once. Process-wide set-up
// comes first (the log, the crash handler, the settings' database); then the model with its import panels, the theme,
// the main window, its delegate and stages, and the launch.
//
// Quitting has one budget, counted from the user's request. The windows hide at once; the model refuses new work,
// stops a running offload and waits for its verified copies to be recorded; the ledger and the settings are saved.
// When all that and every job on a device have ended within the budget, the application is taken apart in the
// ordinary way. Otherwise something waits on a device that stopped answering (a network folder, a dead card reader):
// the log is flushed and the process ends at once rather than wait for it, with every verified copy already in the
// ledger on disk.
class OrvelApp
{
public:
    struct Options
    {
        QStringList arguments;
        // The process-wide parts the executable installs; tests that run several applications in one process leave
        // them off.
        bool installLog = true;
        bool installCrashHandler = true;
        bool installDesktopFiles = true;
        // The executable follows the desktop's appearance; tests set one (reduced motion, for settled pictures).
        std::optional<DesktopAppearance> desktop;
        // The clock the theme's motion and a control's moment of settling run on; with one, its frames come only when
        // told (tests that move time by hand). None: the system's clock and the display's frames.
        std::function<std::unique_ptr<FrameClock>()> frameClock;
        // Reads the build's update feed; off in tests.
        bool checkForUpdates = true;
        // Offer the first-run wizard ("--no-onboarding" turns it off for tests that start the executable).
        bool onboarding = true;
        // Whether a quit that runs past its budget ends the process. Tests that run the application inside their own
        // process keep going and look at what is left.
        bool exitPastBudget = true;
        int quitBudgetMsecs = defaultQuitBudgetMsecs;
        QString version = QStringLiteral(ORVEL_VERSION);
        // Changes the model's parts before it is built, and its settings before the window reads them.
        std::function<void(AppModel::Parts &)> parts;
        std::function<void(AppModel &)> settings;
        // Called by run() once the application is assembled, before its loop starts.
        std::function<void(OrvelApp &)> assembled;
    };

    // How long quitting may take at most: long enough for a copy under way to stop after its current chunk and for
    // the ledger to reach the disk, short enough that a session ending does not wait on a process it asked to end.
    static constexpr int defaultQuitBudgetMsecs = 10000;

    OrvelApp(QApplication &application, Options options);
    // The executable's options for its command line ("--autostart", "--no-onboarding", "--quit-budget=<msecs>").
    static Options executableOptions(const QStringList &arguments);
    // Quits (see shutDown) and takes the application apart in order: the widgets before the models they read, the
    // model before the log.
    ~OrvelApp();

    OrvelApp(const OrvelApp &) = delete;
    OrvelApp &operator=(const OrvelApp &) = delete;

    // The executable's run: claims the one instance per user, assembles, runs the loop and quits within the budget.
    int run();
    // Builds the model, theme, window, delegate and stages, and launches. Once.
    void assemble();
    // The quit: once, within the budget counted from its request (or from here, when nothing asked for it before). True
    // when everything ended within it.
    bool shutDown();

    // Started by the login autostart entry rather than by the user.
    bool launchedAtLogin() const { return m_launchedAtLogin; }
    const Options &options() const { return m_options; }
    const LogSink *logSink() const { return m_logSink.get(); }
    DefaultsStore &defaults() { return m_defaults; }
    // Where the fatal-signal handler leaves crash reports, and the next start looks for them.
    static QString crashDirectory();

    // The assembled parts; null before assemble().
    AppModel *model() const { return m_model.get(); }
    MainWindow *window() const { return m_window.get(); }
    ContentView *content() const { return m_content; }
    AppDelegate *delegate() const { return m_delegate.get(); }
    MainWindowStages *stages() const { return m_stages.get(); }

    // Whether the quit ran, and whether it ended within its budget.
    bool isShutDown() const { return m_shutDown.has_value(); }
    bool shutDownInTime() const { return m_shutDown.value_or(false); }

    static constexpr char applicationId[] = "app.orvel";
    static constexpr char autostartArgument[] = "--autostart";
    static constexpr char quitBudgetArgument[] = "--quit-budget=";

private:
    // What a quit past its budget does: the log is flushed and the process ends with `status`, without taking
    // anything apart, since taking apart would wait on the very device that stopped answering.
    [[noreturn]] static void leaveNow(int status);
    void tearDown();
    // The user's request to quit, before Qt closes the windows one by one: the quit's clock and budget start, and
    // every window hides at once.
    void beginQuit();

    QApplication &m_application;
    Options m_options;
    std::unique_ptr<LogSink> m_logSink;
    DefaultsStore m_defaults;
    bool m_launchedAtLogin = false;
    std::optional<bool> m_shutDown;
    QElapsedTimer m_quitClock; // from the quit's request to the last of Orvel taken apart
    QDeadlineTimer m_quitDeadline;

    // In the order of assembly; taken apart in reverse.
    std::unique_ptr<FeedFetcher> m_feeds;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<AppearancePortal> m_portal;
    std::unique_ptr<ThemeEnvironment> m_theme;
    std::unique_ptr<AppMainWindowModel> m_windowModel;
    std::unique_ptr<MainWindow> m_window;
    ContentView *m_content = nullptr; // the window's
    // What the user does in the main window makes the card on screen theirs.
    std::unique_ptr<UserActivity> m_activity;
    std::unique_ptr<AppDelegate> m_delegate;
    std::unique_ptr<MainWindowStages> m_stages;
};
