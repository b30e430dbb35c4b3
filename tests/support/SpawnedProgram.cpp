/*
 * Runs a child process with its input from /dev/null and two pipes back to the test. The
 * constructor spawns it, readLine() takes its standard output, and finish() drains its error
 * output before reaping it. The process id is the shared state: a positive value means a child
 * that is still to be reaped, which the destructor kills if finish() did not get that far.
 */
#include "support/SpawnedProgram.h"

#include <QFile>

#include <csignal>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

SpawnedProgram::SpawnedProgram(const QString &program, const QStringList &arguments)
{
    int output[2];
    int errors[2];
    // Close-on-exec keeps the pipe ends out of the child, except for the copies dup2 makes as its
    // standard streams.
    if (::pipe2(output, O_CLOEXEC) != 0)
        return;
    if (::pipe2(errors, O_CLOEXEC) != 0) {
        ::close(output[0]);
        ::close(output[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);

    // argv holds pointers into these arrays, so they must outlive the spawn call.
    std::vector<QByteArray> texts{QFile::encodeName(program)};
    for (const QString &argument : arguments)
        texts.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        m_pid = -1;
    // The parent gives up its write ends below; while it held one, reading would never reach end
    // of file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    ::close(errors[1]);
    m_output = output[0];
    m_errors = errors[0];
}

SpawnedProgram::~SpawnedProgram()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    for (int fd : {m_output, m_errors}) {
        if (fd >= 0)
            ::close(fd);
    }
}

QString SpawnedProgram::readLine(QDeadlineTimer deadline)
{
    QByteArray line;
    while (!line.endsWith('\n')) {
        pollfd readable{m_output, POLLIN, 0};
        if (::poll(&readable, 1, int(deadline.remainingTime())) <= 0)
            return {};
        // One byte at a time, so nothing after the line break is taken from the next call.
        char byte;
        if (::read(m_output, &byte, 1) != 1)
            return {};
        line.append(byte);
    }
    return QString::fromLocal8Bit(line.chopped(1));
}

int SpawnedProgram::finish(QDeadlineTimer deadline, QByteArray *errorOutput)
{
    if (m_pid <= 0)
        return -1;
    // The error output is read to its end, which comes when the program ends (or hands its pipe on).
    for (;;) {
        pollfd readable{m_errors, POLLIN, 0};
        if (::poll(&readable, 1, int(deadline.remainingTime())) <= 0)
            return -1; // the destructor kills it
        char buffer[4096];
        const ssize_t n = ::read(m_errors, buffer, sizeof buffer);
        if (n <= 0)
            break;
        if (errorOutput)
            errorOutput->append(buffer, n);
    }
    int status = 0;
    if (::waitpid(m_pid, &status, 0) != m_pid)
        return -1;
    // Once reaped, the id may be reused by the system, so the destructor must not signal it.
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
