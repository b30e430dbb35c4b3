/*
 * Runs one child process to its end while the calling thread waits. A command that cannot start or
 * outlasts the limit is reported as not run; otherwise its status and both outputs are returned.
 */
#include "platform/ProcessRunner.h"

#include <QProcess>

CommandRun ProcessRunner::run(const QString &program, const QStringList &arguments) const
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        return CommandRun::notRun(process.errorString());

    if (!process.waitForFinished(int(m_timeLimit.count()))) {
        // A false return does not prove a timeout, as it also comes when the process has already
        // ended; its result is then used.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            // Waits for the killed child to be gone before `process` is destroyed.
            process.waitForFinished(-1);
            return CommandRun::notRun(QStringLiteral("%1 didn’t finish within %2 seconds.")
                                          .arg(program)
                                          .arg(double(m_timeLimit.count()) / 1000.0));
        }
    }

    CommandResult result;
    // QProcess does not report the signal that ended a crashed command; any non-zero status says it failed.
    result.status = process.exitStatus() == QProcess::CrashExit ? -1 : process.exitCode();
    result.output = process.readAllStandardOutput();
    result.errorOutput = QString::fromUtf8(process.readAllStandardError());
    return CommandRun::finished(std::move(result));
}
