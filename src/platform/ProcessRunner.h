#pragma once

#include "platform/CommandRunner.h"

#include <chrono>

// Runs commands as child processes. Both output streams are drained while the command runs, so a command that
// fills its standard error before closing its standard output cannot stall; standard input is empty. A command
// that outlives the time limit is killed and counts as not run.
class ProcessRunner final : public CommandRunner
{
public:
    static constexpr std::chrono::milliseconds defaultTimeLimit{30'000};

    explicit ProcessRunner(std::chrono::milliseconds timeLimit = defaultTimeLimit) : m_timeLimit(timeLimit) {}

    CommandRun run(const QString &program, const QStringList &arguments) const override;

private:
    std::chrono::milliseconds m_timeLimit;
};
