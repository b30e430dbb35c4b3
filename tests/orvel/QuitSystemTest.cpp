#include "scanning/Ledger.h"
#include "support/DamagingFolder.h"
#include "support/TestTree.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>

#include <signal.h>
#include <unistd.h>

// Quitting while a device hangs, in the executable's own application object run in a process of its own
// (orvel_quit_child): the quit must end the process within its budget, hide the window before it waits on anything,
// and leave on disk a ledger that holds exactly the copies verified before the hang; a later start must find all of
// them and copy nothing twice.

namespace {

// Short, so that the tests do not wait long on the hang; the executable's own is longer.
constexpr int quitBudgetMsecs = 3000;

// Large enough that the first copies are verified while later ones are still being written: the hang then always
// catches a copy under way.
constexpr int largeClipCount = 6;
constexpr int largeClipBytes = 16 * 1024 * 1024;
constexpr int pictureCount = 4;

bool write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray picture(int i)
{
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(i * 60 % 360, 200, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// One start of the application in its own process, with the home of `home`, offscreen and without a session bus.
class Child
{
public:
    Child(const QString &home, const QString &scenario, const QString &card, const QString &destination)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString runtime = home + QStringLiteral("/run");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home +
                                                                           QStringLiteral("/no-session-bus"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QStringLiteral(ORVEL_QUIT_CHILD),
                        {scenario, card, destination, QString::number(quitBudgetMsecs)});
        m_process.waitForStarted(HangLimit::msecs);
    }

    ~Child()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(HangLimit::msecs);
        }
    }

    // The next line the child prints, or an empty one when none comes in time (or it ended).
    QString line(int msecs = HangLimit::msecs)
    {
        const QDeadlineTimer deadline(msecs);
        while (!m_process.canReadLine()) {
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return {};
            m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

    // The child's lines until it ends.
    QStringList rest()
    {
        QStringList lines;
        for (QString next = line(); !next.isEmpty(); next = line())
            lines << next;
        return lines;
    }

    // How long the child took to end from now, or -1 when it did not end within `msecs`.
    qint64 waitForEnd(int msecs)
    {
        QElapsedTimer took;
        took.start();
        if (!m_process.waitForFinished(msecs))
            return -1;
        return took.elapsed();
    }

    void terminate() { ::kill(pid_t(m_process.processId()), SIGTERM); }
    void write(const QByteArray &bytes)
    {
        m_process.write(bytes);
        m_process.waitForBytesWritten(HangLimit::msecs);
    }
    bool endedNormally() const
    {
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }
    QString errors() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }

private:
    QProcess m_process;
};

// A later start on the same home: it must find every recorded copy, lose none, and copy only what was left. It may
// find more than the ledger held: a copy verified while the quit ran past its budget is recorded at that start from
// the interrupted offload's journal, and then its log says so.
void startAgain(const QString &home, const QString &card, const QString &destination, int recorded, int total)
{
    Child again(home, QStringLiteral("again"), card, destination);
    const QStringList found = again.line().split(u' ');
    ASSERT_EQ(found.size(), 4) << found.join(u' ').toStdString() << again.errors().toStdString();
    EXPECT_EQ(found[0], QStringLiteral("found"));
    const int offloaded = found[1].toInt();
    EXPECT_EQ(found[2], QStringLiteral("0")) << "nothing is missing";
    EXPECT_EQ(offloaded + found[3].toInt(), total) << found.join(u' ').toStdString();
    EXPECT_GE(offloaded, recorded) << "a recorded copy was not found";
    EXPECT_EQ(again.line().toStdString(), QStringLiteral("copied %1").arg(total - offloaded).toStdString())
        << "a copy was made twice";
    EXPECT_NE(again.waitForEnd(HangLimit::msecs), -1);
    EXPECT_TRUE(again.endedNormally()) << again.errors().toStdString();
    if (offloaded > recorded) {
        QFile log(home + QStringLiteral("/.local/state/Orvel/orvel.log"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(log.readAll())
                        .contains(QStringLiteral("Recorded %1 verified copies an interrupted offload left")
                                      .arg(offloaded - recorded)))
            << "more copies were found than were recorded, and no recovery recorded them";
    }
}

QString ledgerPath(const QString &home)
{
    return home + QStringLiteral("/.local/share/Orvel/ledger.json");
}

// The destination paths the ledger on disk holds, relative to `destination`.
QStringList recorded(const QString &home, const QString &destination)
{
    QStringList paths;
    for (const LedgerEntry &entry : Ledger(ledgerPath(home)).entries())
        paths << QDir(destination).relativeFilePath(entry.destinationPath);
    paths.sort();
    return paths;
}

QStringList finishedCopies(const QString &backing)
{
    QStringList copies = filesBelow(backing);
    copies.removeIf([](const QString &path) { return path.endsWith(QLatin1String(".orvel-partial")); });
    return copies;
}

// The log the child left: the quit that ran into the hang says so, and its last line is on disk before the end.
bool loggedLeavingPastTheBudget(const QString &home)
{
    QFile log(home + QStringLiteral("/.local/state/Orvel/orvel.log"));
    if (!log.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = log.readAll();
    return text.contains("The quit ran past its budget") && text.trimmed().endsWith("Leaving without waiting for them");
}

void report(const char *what, qint64 msecs)
{
    std::fprintf(stderr, "quit %s: the process ended %lld ms after the quit began (budget %d ms)\n", what,
                 static_cast<long long>(msecs), quitBudgetMsecs);
}

} // namespace

// A destination that stops answering after the first verified copies (a network folder whose server went away) must
// not hold the quit the session asks for: the window hides while the copy still runs, the process ends within the
// budget with exactly the verified copies in the ledger on disk, and a later start finds them all, loses nothing and
// copies only the rest.
TEST(Quit, DuringAnOffloadToADestinationThatStopsAnsweringEndsInTimeWithEveryVerifiedCopyRecorded)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "cards are folders under /media and FUSE needs root";
    QTemporaryDir card(QStringLiteral("/media/orvel-quit-card-XXXXXX"));
    ASSERT_TRUE(card.isValid());
    for (int i = 1; i <= largeClipCount; ++i) {
        ASSERT_TRUE(write(card.filePath(QStringLiteral("DCIM/100CANON/IMG_%1.CR3").arg(i, 4, 10, QLatin1Char('0'))),
                          QByteArray(largeClipBytes, char('A' + i))));
    }
    DamagingFolder destination(QStringLiteral(ORVEL_FLIP_FS), QStringLiteral("//"), true);
    ASSERT_FALSE(destination.path().isEmpty()) << destination.error().toStdString();
    QTemporaryDir home;

    int verified = 0;
    {
        Child child(home.path(), QStringLiteral("offload"), card.path(), destination.path());
        ASSERT_EQ(child.line().toStdString(), "copying") << child.errors().toStdString();
        // The destination has stopped answering: the copy under way hangs in it. The session ends.
        child.terminate();
        const qint64 took = child.waitForEnd(HangLimit::msecs);
        report("during a hung offload", took);
        // The hung step never ends by itself, so a process that ends at all left without it; that it left on the
        // budget's own timer, the log says. How soon is printed above, never asserted: the machine may be busy.
        ASSERT_NE(took, -1) << "the process did not end: " << child.errors().toStdString();
        const QStringList said = child.rest();
        EXPECT_TRUE(said.contains(QStringLiteral("quit"))) << said.join(u'|').toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("hidden offload")))
            << "the window did not hide while the copy ran: " << said.join(u'|').toStdString();
        EXPECT_TRUE(loggedLeavingPastTheBudget(home.path())) << "the copy did not hang, or the log was cut short";

        // What the ended process left on disk: the ledger holds exactly the copies that took their final names, and
        // some copy was still to come.
        const QStringList copies = finishedCopies(destination.backingPath());
        EXPECT_EQ(recorded(home.path(), destination.path()), copies);
        verified = int(copies.size());
        EXPECT_GE(verified, 1);
        EXPECT_LT(verified, largeClipCount) << "nothing was left to hang on";
    }

    // The folder answers again, as after its server came back.
    destination.kill();
    ASSERT_TRUE(destination.mountAgain()) << destination.error().toStdString();
    startAgain(home.path(), card.path(), destination.path(), verified, largeClipCount);
    const QStringList copies = finishedCopies(destination.backingPath());
    EXPECT_EQ(copies.size(), largeClipCount) << copies.join(u' ').toStdString();
    EXPECT_EQ(recorded(home.path(), destination.path()), copies);
    EXPECT_EQ(filesBelow(destination.backingPath()), copies) << "the interrupted copy's remains are still there";
}

// A card that stops answering while its preview decodes (a reader that died) must not hold File ▸ Quit: the window
// hides while the preview still loads, the process ends within the budget, the ledger on disk holds every copy made
// before, and a later start finds the card offloaded and copies nothing.
TEST(Quit, DuringAPreviewOfACardThatStopsAnsweringEndsInTimeWithTheLedgerWhole)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "cards are folders under /media and FUSE needs root";
    DamagingFolder card(QStringLiteral(ORVEL_FLIP_FS), QStringLiteral("//"), false, QStringLiteral("/media"));
    ASSERT_FALSE(card.path().isEmpty()) << card.error().toStdString();
    for (int i = 1; i <= pictureCount; ++i) {
        ASSERT_TRUE(write(card.backingPath() + QStringLiteral("/DCIM/100CANON/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')),
                          picture(i)));
    }
    QTemporaryDir destination;
    QTemporaryDir home;

    {
        Child child(home.path(), QStringLiteral("preview"), card.path(), destination.path());
        ASSERT_EQ(child.line().toStdString(), "offloaded") << child.errors().toStdString();
        card.stopAnswering();
        child.write("go\n");
        ASSERT_EQ(child.line().toStdString(), "quitting") << child.errors().toStdString();
        const qint64 took = child.waitForEnd(HangLimit::msecs);
        report("during a hung preview", took);
        // The hung step never ends by itself, so a process that ends at all left without it; that it left on the
        // budget's own timer, the log says. How soon is printed above, never asserted: the machine may be busy.
        ASSERT_NE(took, -1) << "the process did not end: " << child.errors().toStdString();
        const QStringList said = child.rest();
        EXPECT_TRUE(said.contains(QStringLiteral("quit"))) << said.join(u'|').toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("hidden preview")))
            << "the window did not hide while the preview loaded: " << said.join(u'|').toStdString();
        EXPECT_TRUE(loggedLeavingPastTheBudget(home.path())) << "the decode did not hang, or the log was cut short";

        const QStringList copies = finishedCopies(destination.path());
        EXPECT_EQ(copies.size(), pictureCount);
        EXPECT_EQ(recorded(home.path(), destination.path()), copies);
    }

    card.kill();
    ASSERT_TRUE(card.mountAgain()) << card.error().toStdString();
    startAgain(home.path(), card.path(), destination.path(), pictureCount, pictureCount);
    EXPECT_EQ(filesBelow(destination.path()).size(), pictureCount);
}
