/*
 * Installs a LogSink, logs through both categories, then checks the raw file for the redacted path
 * and recentLines for the category prefix that selects the lines.
 */
#include "platform/Log.h"

#include "platform/LogSink.h"
#include "support/TestTree.h"

#include <gtest/gtest.h>

#include <QFile>

TEST(Log, BothCategoriesReachTheFileWithoutPrivateValues)
{
    TestTree tree;
    LogSink sink({tree.root(), 1 << 20, 2, false});
    // Taken one second early, so that the lines logged right after it fall inside the range read
    // back below.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    LogSink::install(&sink);

    const QString cardPath = QStringLiteral("/media/root/SECRET_CARD");
    qCInfo(Log::app).noquote() << "Launched";
    qCInfo(Log::importPrompt).noquote() << "Card inserted at" << Log::redacted(cardPath);
    qCWarning(Log::importPrompt).noquote() << "Prompt dropped";
    // Uninstalled before the first ASSERT: a failed one returns at once, and the installed pointer
    // would outlive the local sink.
    LogSink::install(nullptr);

    QFile file(sink.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray contents = file.readAll();
    EXPECT_FALSE(contents.contains("SECRET_CARD"));
    EXPECT_TRUE(contents.contains("Card inserted at <private>"));

    const QStringList all = sink.recentLines(before, QString::fromLatin1(Log::subsystem));
    ASSERT_EQ(all.size(), 3);
    EXPECT_TRUE(all[0].contains(QStringLiteral(" app.orvel.App info: Launched")));
    const QStringList prompts = sink.recentLines(before, QStringLiteral("app.orvel.ImportPrompt"));
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_TRUE(prompts[1].contains(QStringLiteral("warning: Prompt dropped")));
}
