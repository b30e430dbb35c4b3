// The quit as the user meets it: the real executable on an X server of its own (Xvfb) with a window manager, a new
// user's folders and the machine's cards, quit with Ctrl+Q pressed through the server's test extension, and timed
// until its process has ended.
#include <benchmark/benchmark.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <optional>

// After everything else: Xlib defines macros (None, Bool) that others use as names.
#include "orvel/XDesktop.h"
#include "orvel/XvfbServer.h"

#include <X11/keysym.h>

namespace {

constexpr int waitMsecs = 60000;

// A new user's folders under `home`, on `display`; the session bus at `bus`, or one that does not exist.
QProcessEnvironment newUser(const QString &display, const QString &home, const QString &bus)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *folder : {"config", "data", "state", "cache", "runtime"})
        QDir().mkpath(home + u'/' + QString::fromLatin1(folder));
    QFile::setPermissions(home + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/state"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       bus.isEmpty() ? QStringLiteral("unix:path=") + home + QStringLiteral("/no-bus") : bus);
    environment.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
    environment.remove(QStringLiteral("QT_ACCESSIBILITY"));
    return environment;
}

// A session bus of the run's own with the accessibility bus (at-spi2-core's launcher, its bus and registry) running on
// it and a screen reader listening there, as a desktop session with one has them. Everything it started ends with it:
// the launcher leaves once its session bus has gone, and takes its bus and the registry with it.
class SessionBus
{
public:
    explicit SessionBus(const QProcessEnvironment &environment)
    {
        m_daemon.setProcessEnvironment(environment);
        m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                        QStringLiteral("--address=unix:path=") + environment.value(QStringLiteral("XDG_RUNTIME_DIR")) +
                            QStringLiteral("/bus")});
        QByteArray out;
        (void)QTest::qWaitFor(
            [&] {
                out += m_daemon.readAllStandardOutput();
                return out.contains('\n') || m_daemon.state() == QProcess::NotRunning;
            },
            waitMsecs);
        if (!out.contains('\n'))
            return;
        // A desktop session starts the accessibility bus with the session; Qt only joins one that runs. Asking for
        // its address starts it and answers once it listens.
        const QString session = QString::fromUtf8(out.trimmed());
        const QDBusMessage ask =
            QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                           QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
        const QDBusMessage accessibility =
            QDBusConnection::connectToBus(session, m_sessionName).call(ask, QDBus::Block, waitMsecs);
        if (accessibility.type() != QDBusMessage::ReplyMessage || accessibility.arguments().isEmpty())
            return;
        // A screen reader listens to what every application says: Qt's bridge then sends each change it sees.
        const QDBusConnection reader =
            QDBusConnection::connectToBus(accessibility.arguments().constFirst().toString(), m_readerName);
        for (const char *events : {"object:", "window:", "focus:"}) {
            QDBusMessage listen = QDBusMessage::createMethodCall(
                QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
                QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
            listen << QString::fromLatin1(events) << QStringList() << QString();
            if (reader.call(listen, QDBus::Block, waitMsecs).type() != QDBusMessage::ReplyMessage)
                return;
        }
        m_address = session;
    }
    ~SessionBus()
    {
        QDBusConnection::disconnectFromBus(m_readerName);
        QDBusConnection::disconnectFromBus(m_sessionName);
        m_daemon.terminate();
        m_daemon.waitForFinished(waitMsecs);
    }
    SessionBus(const SessionBus &) = delete;
    SessionBus &operator=(const SessionBus &) = delete;

    // Empty when either bus did not start.
    QString address() const { return m_address; }

private:
    const QString m_sessionName = QStringLiteral("bench-session");
    const QString m_readerName = QStringLiteral("bench-screen-reader");
    QProcess m_daemon;
    QString m_address;
};

void press(Display *display, KeySym modifier, KeySym key)
{
    const KeyCode modifierCode = XKeysymToKeycode(display, modifier);
    const KeyCode keyCode = XKeysymToKeycode(display, key);
    XTestFakeKeyEvent(display, modifierCode, True, 0);
    XTestFakeKeyEvent(display, keyCode, True, 0);
    XTestFakeKeyEvent(display, keyCode, False, 0);
    XTestFakeKeyEvent(display, modifierCode, False, 0);
    // The timing starts once the server has the keys.
    XSync(display, False);
}

// The quit's own figure from the log ("Quit in 29 ms"), or -1 when the log has none.
double loggedQuitMsecs(const QString &home)
{
    QFile log(home + QStringLiteral("/state/Orvel/orvel.log"));
    if (!log.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Quit in (\\d+) ms")).match(QString::fromUtf8(log.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

// The mean and the longest of a figure over the iterations.
struct Figure
{
    double total = 0;
    double longest = 0;

    void add(double value)
    {
        total += value;
        longest = std::max(longest, value);
    }
    void report(benchmark::State &state, const std::string &name) const
    {
        state.counters[name + "_ms"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
        state.counters[name + "_max_ms"] = longest;
    }
};

} // namespace

// From Ctrl+Q reaching the server to the end of the process, the window having idled for a second after it showed;
// with the argument 1, the desktop's accessibility bus is on (a session bus that starts at-spi2-core's, Qt told to use
// it always, and a screen reader listening, as in a screen reader's session). The iteration's time is that span alone
// (the X server's start and end are not counted). Counters, each the mean over the iterations and its longest
// ("_max_ms"): "key_to_end_ms", the span; "logged_quit_ms", what the log says the quit took ("Quit in");
// "start_to_window_ms", from starting the executable to its window being the active one.
static void BM_QuitKeyToProcessEnd(benchmark::State &state)
{
    const bool accessibility = state.range(0) != 0;
    Figure keyToEnd;
    Figure logged;
    Figure startToWindow;
    for (auto _ : state) {
        XvfbServer server(QStringLiteral("1920x1080"));
        if (server.display().isEmpty() || !server.startWindowManager()) {
            state.SkipWithError("no X server with a window manager");
            return;
        }
        Display *display = server.connection();
        QTemporaryDir home;
        QProcessEnvironment environment = newUser(server.display(), home.path(), {});
        std::optional<SessionBus> bus;
        if (accessibility) {
            bus.emplace(environment);
            if (bus->address().isEmpty()) {
                state.SkipWithError("no session bus with an accessibility bus");
                return;
            }
            environment = newUser(server.display(), home.path(), bus->address());
            environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        }
        QProcess orvel;
        orvel.setProcessEnvironment(environment);
        orvel.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer started;
        started.start();
        orvel.start(QStringLiteral(ORVEL_EXECUTABLE), {QStringLiteral("--no-onboarding")});
        std::optional<Window> window;
        if (!QTest::qWaitFor(
                [&] {
                    window = XDesktop::clientNamed(display, QStringLiteral("Orvel"));
                    return window && XDesktop::activeWindow(display) == *window;
                },
                waitMsecs)) {
            state.SkipWithError("the window never showed");
            return;
        }
        startToWindow.add(double(started.nsecsElapsed()) / 1e6);
        QTest::qWait(1000);

        QElapsedTimer clock;
        clock.start();
        press(display, XK_Control_L, XK_q);
        const bool ended = orvel.waitForFinished(waitMsecs);
        const double took = double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(took / 1000.0);
        keyToEnd.add(took);
        logged.add(loggedQuitMsecs(home.path()));
        if (!ended) {
            state.SkipWithError("the process did not end");
            orvel.kill();
            orvel.waitForFinished(waitMsecs);
            return;
        }
    }
    keyToEnd.report(state, "key_to_end");
    logged.report(state, "logged_quit");
    startToWindow.report(state, "start_to_window");
}
BENCHMARK(BM_QuitKeyToProcessEnd)
    ->ArgName("accessibility")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
