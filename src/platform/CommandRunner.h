#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// What a command that ran to its end left behind.
struct CommandResult
{
    int status = 0;      // the exit code; non-zero when the command was killed by a signal
    QByteArray output;   // everything written to standard output
    QString errorOutput; // standard error as UTF-8, invalid sequences replaced by U+FFFD

    friend bool operator==(const CommandResult &, const CommandResult &) = default;
};

// One run of a command: its result, or why there is none (it could not be started, or it overran its time).
// A command that starts and ends with a non-zero status still has a result.
struct CommandRun
{
    std::optional<CommandResult> result;
    QString failure;

    static CommandRun finished(CommandResult result) { return {std::move(result), {}}; }
    static CommandRun notRun(QString why) { return {std::nullopt, std::move(why)}; }

    friend bool operator==(const CommandRun &, const CommandRun &) = default;
};

// Runs one external command to its end. The arguments reach the program as they are, one element each, never
// through a shell, so a card's label or a path cannot change what runs. Blocking: call it off the main thread.
class CommandRunner
{
public:
    virtual ~CommandRunner() = default;
    virtual CommandRun run(const QString &program, const QStringList &arguments) const = 0;
};
