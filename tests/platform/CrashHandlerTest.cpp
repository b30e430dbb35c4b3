/*
 * Runs a helper program in a child process, lets it end in a chosen way and inspects the folder
 * where crash reports go, since a test cannot survive the fatal signal itself. The mode passed to
 * the child picks the way it ends, and runChild gathers the exit status and the files left behind.
 * Only the last test calls CrashHandler directly, to see an installation fail.
 */
#include "platform/CrashHandler.h"
#include "support/HangLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The defaults describe a normal exit without reports. A child that does not finish in time yields
// them too, and the crash test then fails on its status check.
struct Crash
{
    QProcess::ExitStatus status = QProcess::NormalExit;
    int exitCode = 0;
    QStringList reports;
};

Crash runChild(const QString &directory, const char *mode)
{
    QProcess child;
    child.start(QStringLiteral(ORVEL_CRASH_CHILD), {directory, QString::fromLatin1(mode)});
    Crash crash;
    // On this early return the QProcess destructor kills the child that is still running.
    if (!child.waitForFinished(HangLimit::msecs))
        return crash;
    crash.status = child.exitStatus();
    crash.exitCode = child.exitCode();
    // Hidden files count as well, so a leftover whose name begins with a dot would be noticed.
    crash.reports = QDir(directory).entryList(QDir::Files | QDir::Hidden);
    return crash;
}

QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(CrashHandler, ADyingProcessLeavesOneReportWithItsSignalAndBacktrace)
{
    struct Case
    {
        const char *mode;
        int signalNumber;
        const char *signalLine;
        bool faultAddress; // only a real fault has one
    };
    // "segv" and "raise" expect the same signal and the same signal line and differ only in the
    // address, so the signal number alone must not decide whether an address is printed.
    for (const Case &c : {Case{"segv", SIGSEGV, "Signal: 11 (SIGSEGV)", true},
                          Case{"raise", SIGSEGV, "Signal: 11 (SIGSEGV)", false},
                          Case{"abort", SIGABRT, "Signal: 6 (SIGABRT)", false},
                          Case{"overflow", SIGSEGV, "Signal: 11 (SIGSEGV)", true}}) {
        SCOPED_TRACE(c.mode);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // None of these nested folders exists yet in the temporary directory, so a report can
        // appear only if they are made on the way.
        const QString folder = dir.filePath(QStringLiteral("state/Orvel/crashes"));
        const Crash crash = runChild(folder, c.mode);

        // The process still dies of its signal, as it would have without the handler.
        EXPECT_EQ(crash.status, QProcess::CrashExit);
        // For a process killed by a signal, QProcess on Unix gives the signal number as the exit
        // code.
        EXPECT_EQ(crash.exitCode, c.signalNumber);
        ASSERT_EQ(crash.reports.size(), 1);
        const QString name = crash.reports.first();
        EXPECT_TRUE(name.startsWith(QStringLiteral("Orvel-")));
        EXPECT_TRUE(name.endsWith(QStringLiteral(".crash")));

        const QString path = folder + u'/' + name;
        EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        const QString text = readAll(path);
        EXPECT_TRUE(text.startsWith(QStringLiteral("Orvel 9.8 (build 76)\nSystem: Test System\nLaunched: ")));
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.signalLine))) << qPrintable(text);
        EXPECT_TRUE(text.contains(QStringLiteral("\nCrashed: "))) << qPrintable(text);
        // A missing heading gives -1 and the assertion stops before mid() uses it. The heading
        // itself holds two line breaks, so the count of four below asks for at least two complete
        // lines after it.
        const qsizetype backtrace = text.indexOf(QStringLiteral("\nBacktrace:\n"));
        ASSERT_GE(backtrace, 0);
        // Frames follow, one per line, naming the program's own code.
        EXPECT_GE(text.mid(backtrace).count(u'\n'), 4) << qPrintable(text);
        EXPECT_TRUE(text.contains(QStringLiteral("orvel_crash_child"))) << qPrintable(text);
        EXPECT_EQ(text.contains(QStringLiteral("\nAddress: 0x")), c.faultAddress) << qPrintable(text);
        EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
                  QFile::Permissions());
    }
}

TEST(CrashHandler, ACleanExitLeavesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder exists beforehand and must stay empty: a report file opened early and left behind
    // on a clean exit would fail the test.
    const Crash crash = runChild(dir.path(), "none");
    EXPECT_EQ(crash.status, QProcess::NormalExit);
    EXPECT_EQ(crash.exitCode, 0);
    EXPECT_TRUE(crash.reports.isEmpty());
}

TEST(CrashHandler, AFolderThatCannotBeMadeIsAFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const Expected<void> installed =
        CrashHandler::install({dir.filePath(QStringLiteral("file/crashes")), QStringLiteral("1"), {}, {}});
    EXPECT_FALSE(installed);
    // This installation was tried in the test process itself, so it is undone here even though it
    // failed.
    CrashHandler::uninstall();
}

} // namespace
