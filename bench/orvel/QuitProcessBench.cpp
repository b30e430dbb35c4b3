// The quit as the user meets it: the real executable on an X server of its own (Xvfb) with a window manager, a new
// user's folders and the machine's cards, quit with Ctrl+Q pressed through the server's test extension, and timed
// until its process has ended.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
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

QProcessEnvironment newUser(const QString &display, const QString &home)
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
                       QStringLiteral("unix:path=") + home + QStringLiteral("/no-bus"));
    return environment;
}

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

} // namespace

// From Ctrl+Q reaching the server to the end of the process, the window having idled for a second after it showed.
// The iteration's time is that span alone (the X server's start and end are not counted); counters "key_to_end_ms"
// (the mean over the iterations) and "key_to_end_max_ms".
static void BM_QuitKeyToProcessEnd(benchmark::State &state)
{
    double total = 0;
    double longest = 0;
    for (auto _ : state) {
        XvfbServer server(QStringLiteral("1920x1080"));
        if (server.display().isEmpty() || !server.startWindowManager()) {
            state.SkipWithError("no X server with a window manager");
            return;
        }
        Display *display = server.connection();
        QTemporaryDir home;
        QProcess orvel;
        orvel.setProcessEnvironment(newUser(server.display(), home.path()));
        orvel.setProcessChannelMode(QProcess::ForwardedErrorChannel);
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
        QTest::qWait(1000);

        QElapsedTimer clock;
        clock.start();
        press(display, XK_Control_L, XK_q);
        const bool ended = orvel.waitForFinished(waitMsecs);
        const double took = double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(took / 1000.0);
        total += took;
        longest = std::max(longest, took);
        if (!ended) {
            state.SkipWithError("the process did not end");
            orvel.kill();
            orvel.waitForFinished(waitMsecs);
            return;
        }
    }
    state.counters["key_to_end_ms"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
    state.counters["key_to_end_max_ms"] = longest;
}
BENCHMARK(BM_QuitKeyToProcessEnd)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
