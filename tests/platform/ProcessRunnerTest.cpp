/*
 * Runs real programs through ProcessRunner and checks both outcomes of a CommandRun. The result is
 * set once a program has run and ended, whatever its status; if it couldn't start or ran past its
 * limit, there is no result and failure holds the reason.
 */
#include "platform/ProcessRunner.h"

#include <gtest/gtest.h>

namespace {

const QString shell = QStringLiteral("/bin/sh");

CommandRun sh(const QString &script, std::chrono::milliseconds limit = ProcessRunner::defaultTimeLimit)
{
    return ProcessRunner(limit).run(shell, {QStringLiteral("-c"), script});
}

} // namespace

TEST(ProcessRunner, HandsBackStatusOutputAndErrorOutput)
{
    // The byte 377 (octal) is never valid in UTF-8, so it shows up as U+FFFD in the error output,
    // which is text; the normal output stays raw bytes.
    const CommandRun run = sh(QStringLiteral("printf 'out'; printf 'bad \\377 byte' >&2; exit 3"));
    ASSERT_TRUE(run.result);
    EXPECT_EQ(run.result->status, 3);
    EXPECT_EQ(run.result->output, QByteArray("out"));
    EXPECT_EQ(run.result->errorOutput, QStringLiteral("bad \uFFFD byte"));
}

TEST(ProcessRunner, PassesEachArgumentAsItIs)
{
    const QString label = QStringLiteral("CARD; rm -rf / $(x) 'q' \"");
    // With -n, echo adds no line break, so the output must match the label exactly.
    const CommandRun run = ProcessRunner().run(QStringLiteral("/bin/echo"), {QStringLiteral("-n"), label});
    ASSERT_TRUE(run.result);
    EXPECT_EQ(run.result->status, 0);
    EXPECT_EQ(QString::fromUtf8(run.result->output), label);
    EXPECT_TRUE(run.result->errorOutput.isEmpty());
}

TEST(ProcessRunner, DrainsALargeErrorOutputWrittenBeforeTheOutput)
{
    // This is more than the 64 KiB a Linux pipe holds by default. A runner that read the output to
    // its end first would wait forever, since the script can't reach echo while its error pipe is
    // full.
    const CommandRun run = sh(QStringLiteral("head -c 300000 /dev/zero | tr '\\0' e >&2; echo done"));
    ASSERT_TRUE(run.result);
    EXPECT_EQ(run.result->errorOutput.size(), 300000);
    EXPECT_EQ(run.result->output, QByteArray("done\n"));
}

TEST(ProcessRunner, AProgramThatCannotStartIsNotRun)
{
    const CommandRun run = ProcessRunner().run(QStringLiteral("/nonexistent/orvel-tool"), {});
    EXPECT_FALSE(run.result);
    EXPECT_FALSE(run.failure.isEmpty());
}

TEST(ProcessRunner, ACommandPastItsTimeLimitIsKilledAndNotRun)
{
    // With exec, sleep takes the place of the shell, so the kill hits the sleeping process itself
    // and leaves no child behind.
    const CommandRun run = sh(QStringLiteral("exec sleep 30"), std::chrono::milliseconds(200));
    EXPECT_FALSE(run.result);
    EXPECT_TRUE(run.failure.contains(QStringLiteral("didn’t finish")));
}

TEST(ProcessRunner, ACommandKilledByASignalHasANonZeroStatus)
{
    const CommandRun run = sh(QStringLiteral("kill -9 $$"));
    ASSERT_TRUE(run.result);
    EXPECT_NE(run.result->status, 0);
}
