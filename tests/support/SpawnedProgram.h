#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// A program the test starts with posix_spawn, its standard output and error output each on a pipe. Tests that run
// under ThreadSanitizer start programs this way rather than through QProcess: QProcess starts them with a vfork-like
// clone that ThreadSanitizer cannot follow, after which the starting thread no longer sees locks (false reports) and
// new threads may make the sanitizer stop the program.
class SpawnedProgram
{
public:
    // Starts `program`, looked up in PATH; isRunning() tells whether that worked.
    SpawnedProgram(const QString &program, const QStringList &arguments);
    // Kills the program if it still runs, and reaps it.
    ~SpawnedProgram();
    SpawnedProgram(const SpawnedProgram &) = delete;
    SpawnedProgram &operator=(const SpawnedProgram &) = delete;

    bool isRunning() const { return m_pid > 0; }
    // The next line of standard output, without its line break; empty when none comes before the deadline.
    QString readLine(QDeadlineTimer deadline);
    // Waits for the program to end, reading its error output meanwhile: its exit status, or -1 when it did not end
    // by itself before the deadline (it is killed then) or could not start.
    int finish(QDeadlineTimer deadline, QByteArray *errorOutput = nullptr);

private:
    pid_t m_pid = -1;
    int m_output = -1;
    int m_errors = -1;
};
