/*
 * Writes lines with fixed times to a LogSink small enough to rotate, then reads them back by start
 * time and category prefix. The times are passed in, so the result doesn't depend on the clock.
 */
#include "platform/LogSink.h"

#include "support/TestTree.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

QDateTime at(int minutes)
{
    return QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC).addSecs(minutes * 60);
}

} // namespace

TEST(LogSink, ReadsBackRecentLinesOfOneSubsystemAcrossRotation)
{
    TestTree tree;
    // A prompt line takes about 64 bytes, so two fit into 150 and a third does not; that spreads
    // the six prompts over several files and pushes the first three out.
    LogSink sink({tree.root(), /*maxFileBytes*/ 150, /*rotatedFiles*/ 2, /*echoToStderr*/ false});

    sink.write(QtInfoMsg, QStringLiteral("app.orvel.App"), QStringLiteral("old line"), at(0));
    for (int i = 1; i <= 6; ++i)
        sink.write(QtWarningMsg, QStringLiteral("app.orvel.ImportPrompt"), QStringLiteral("line %1").arg(i), at(i));
    sink.write(QtInfoMsg, QStringLiteral("qt.other"), QStringLiteral("foreign"), at(7));
    sink.write(QtInfoMsg, QStringLiteral("app.orvel.App"), QStringLiteral("two\nlines"), at(8));

    EXPECT_TRUE(QFile::exists(sink.filePath() + QStringLiteral(".1")));
    EXPECT_FALSE(QFile::exists(sink.filePath() + QStringLiteral(".3"))) << "only two rotated files are kept";

    const QStringList lines = sink.recentLines(at(4), QStringLiteral("app.orvel."));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("app.orvel.ImportPrompt warning: line 4"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("line 6")));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("app.orvel.App info: two\\nlines")));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("2026-12-01T10:08:00.000Z")));

    EXPECT_EQ(sink.recentLines(at(0), QStringLiteral("app.orvel.ImportPrompt")).size(), 3)
        << "line 1 to 3 were rotated out of the two kept files";
}
