#include "platform/ProcessEnd.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#ifdef ORVEL_TEST_GUI
#include <QApplication>
using Application = QApplication;
#else
#include <QCoreApplication>
using Application = QCoreApplication;
#endif

namespace {

// How long a program waits, once its tests have run, for the background work they started (a decode, a listing, a
// save): far more than any of it takes, and bounded for a test that leaves a job hanging on a device.
constexpr int backgroundWaitMsecs = HangLimit::msecs;

} // namespace

// Every test program has a Qt application so that event loops, queued calls and timers behave as in Orvel, and ends as
// Orvel does: it waits for the background work its tests left running, then leaves without taking anything apart. A
// job that ended still runs its thread's last instructions, and one past the bound runs on: the application and the
// libraries' statics are never destroyed under them.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    // Tests never read or write the real user's settings, stores or logs: each program gets its own XDG folders.
    QTemporaryDir home;
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
        const QByteArray folder = QFile::encodeName(home.path()) + '/' + name;
        qputenv(name, folder);
    }
    // The runtime folder too, even in a desktop session that has one: programs running side by side would otherwise
    // share what Orvel keeps there under fixed names (a bug report's folder), and take it from each other.
    {
        const QString runtime = home.path() + QStringLiteral("/runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }

    // Widgets tests draw offscreen unless the caller chose a display (Xvfb for screenshots).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    const int status = RUN_ALL_TESTS();
    if (ProcessEnd::waitForBackgroundWork(QDeadlineTimer(backgroundWaitMsecs))) {
        home.remove();
    } else {
        // The folders stay for what still writes in them.
        std::fprintf(stderr, "%d background job(s) still running %d s after the last test; leaving without them\n",
                     ProcessEnd::runningJobs(), backgroundWaitMsecs / 1000);
    }
    ProcessEnd::leaveNow(status);
}
