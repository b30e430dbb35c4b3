// The real executable, started as a user would start it, on the offscreen platform with a home and XDG folders of its
// own.
#include "stores/DefaultsStore.h"
#include "support/HangLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// A throwaway home directory for the program under test. Runs given the same Home share its
// settings, data and runtime folder, which is how one launch meets what another left. Declare it
// before the Orvel objects that use it: locals are destroyed in reverse order, so the processes
// end before the temporary folder is removed.
class Home
{
public:
    Home()
    {
        for (const char *folder : {"config", "data", "state", "cache", "runtime"})
            QDir().mkpath(path(QString::fromLatin1(folder)));
        // An XDG runtime folder must belong to its owner alone, and Qt checks its permissions, so
        // the mode is set rather than left to the umask.
        QFile::setPermissions(path(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    bool isValid() const { return m_dir.isValid(); }
    QString path(const QString &relative) const { return m_dir.path() + u'/' + relative; }

    QProcessEnvironment environment() const
    {
        // Starts from the caller's environment so that things like PATH stay; each insert replaces
        // a variable of the same name.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), path(QStringLiteral("state")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Nothing reaches the desktop of whoever runs the tests.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + path(QStringLiteral("no-bus")));
        return env;
    }

private:
    QTemporaryDir m_dir;
};

// One run of `orvel`, with its log lines (echoed on stderr) collected as they come.
class Orvel
{
public:
    explicit Orvel(const Home &home, const QStringList &arguments = {})
    {
        m_process.setProcessEnvironment(home.environment());
        // The log grows only when this handler runs, so a line the process has written isn't in
        // log() until the output has been read here.
        QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process,
                         [this] { m_log += QString::fromUtf8(m_process.readAllStandardError()); });
        m_process.start(QStringLiteral(ORVEL_EXECUTABLE), arguments);
    }
    ~Orvel()
    {
        // A failed assertion can leave a test with its process still running. It is killed and
        // waited for here, while m_log, which the read handler appends to, still exists.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(HangLimit::msecs);
        }
    }

    bool waitForLine(const QString &part)
    {
        // Searches everything logged since the start: a line that came before the call counts, and
        // a second occurrence can't be told from the first.
        return waitUntil([&] { return m_log.contains(part); });
    }
    bool waitForExit() { return waitUntil([&] { return m_process.state() == QProcess::NotRunning; }); }
    // Call it only while the process runs: processId() is 0 otherwise, and kill() with 0 signals
    // the caller's own process group.
    void signal(int signalNumber) { ::kill(pid_t(m_process.processId()), signalNumber); }
    int exitCode() const { return m_process.exitCode(); }
    bool exitedNormally() const { return m_process.exitStatus() == QProcess::NormalExit; }
    const QString &log() const { return m_log; }

private:
    QProcess m_process;
    QString m_log;
};

const QString launched = QStringLiteral(" launched");

void write(const QString &path, const QByteArray &bytes)
{
    // The parent folder is made first, since a fresh Home has no data/Pimbrook.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void quitCleanly(Orvel &orvel)
{
    orvel.signal(SIGTERM);
    ASSERT_TRUE(orvel.waitForExit());
    // A process that SIGTERM itself ends is reported as a crash exit, so this holds only if the
    // program handles the signal and returns.
    EXPECT_TRUE(orvel.exitedNormally());
    EXPECT_EQ(orvel.exitCode(), 0) << qPrintable(orvel.log());
}

TEST(Launch, TheEarlierProductsFilesAreTakenOverOnceAndTheDesktopEntryIsInstalled)
{
    Home home;
    ASSERT_TRUE(home.isValid());
    write(home.path(QStringLiteral("data/Pimbrook/presets.json")), "[]");
    {
        Orvel orvel(home);
        ASSERT_TRUE(orvel.waitForLine(launched)) << qPrintable(orvel.log());
        // Awaited before quitting, because the desktop entry and icon are checked once the run is
        // over.
        ASSERT_TRUE(orvel.waitForLine(QStringLiteral("Installed "))) << qPrintable(orvel.log());
        quitCleanly(orvel);
    }
    EXPECT_TRUE(QFileInfo::exists(home.path(QStringLiteral("data/Orvel/presets.json"))));
    EXPECT_TRUE(DefaultsStore(home.path(QStringLiteral("config/Orvel/Orvel.conf"))).boolValue(QStringLiteral("migratedFromPimbrook")));
    EXPECT_TRUE(QFileInfo(home.path(QStringLiteral("data/applications/orvel.desktop"))).isFile());
    EXPECT_TRUE(QFileInfo(home.path(QStringLiteral("data/icons/hicolor/scalable/apps/orvel.svg"))).isFile());

    // Added after the first run set migratedFromPimbrook: presets.json was carried over to
    // data/Orvel, cameras.json must not be.
    write(home.path(QStringLiteral("data/Pimbrook/cameras.json")), "[]");
    {
        Orvel orvel(home);
        ASSERT_TRUE(orvel.waitForLine(launched)) << qPrintable(orvel.log());
        quitCleanly(orvel);
        EXPECT_FALSE(orvel.log().contains(QStringLiteral("Installed "))); // already in place
    }
    EXPECT_FALSE(QFileInfo::exists(home.path(QStringLiteral("data/Orvel/cameras.json"))));
}

TEST(Launch, ASecondLaunchShowsTheFirstsWindowAndExitsWithZero)
{
    Home home;
    ASSERT_TRUE(home.isValid());
    Orvel first(home);
    ASSERT_TRUE(first.waitForLine(launched)) << qPrintable(first.log());

    // Shares the first run's Home, and so its runtime folder, while the first is still running.
    Orvel second(home);
    ASSERT_TRUE(second.waitForExit());
    EXPECT_TRUE(second.exitedNormally());
    EXPECT_EQ(second.exitCode(), 0) << qPrintable(second.log());
    EXPECT_TRUE(second.log().contains(QStringLiteral("Orvel is already running: its window was shown")))
        << qPrintable(second.log());
    EXPECT_FALSE(second.log().contains(launched)); // no model, no window of its own
    EXPECT_TRUE(first.waitForLine(QStringLiteral("Another launch asked for the window"))) << qPrintable(first.log());

    Orvel atLogin(home, {QStringLiteral("--autostart")});
    ASSERT_TRUE(atLogin.waitForExit());
    EXPECT_EQ(atLogin.exitCode(), 0);

    quitCleanly(first);
}

TEST(Launch, ALaunchAfterACrashIsTheInstance)
{
    Home home;
    ASSERT_TRUE(home.isValid());
    {
        Orvel crashed(home);
        ASSERT_TRUE(crashed.waitForLine(launched)) << qPrintable(crashed.log());
        // SIGKILL can't be handled, so the program gets no chance to tidy up.
        crashed.signal(SIGKILL);
        ASSERT_TRUE(crashed.waitForExit());
    }
    // The premise of the test: the socket file outlives the crash, and the next launch has to
    // start in spite of it.
    ASSERT_TRUE(QFileInfo::exists(home.path(QStringLiteral("runtime/app.orvel.socket"))));
    Orvel next(home);
    ASSERT_TRUE(next.waitForLine(launched)) << qPrintable(next.log());
    // Shows that the new instance also answers later launches, which its own launched line would
    // not prove.
    Orvel third(home);
    ASSERT_TRUE(third.waitForExit());
    EXPECT_EQ(third.exitCode(), 0);
    EXPECT_TRUE(next.waitForLine(QStringLiteral("Another launch asked for the window")));
    quitCleanly(next);
}

} // namespace
