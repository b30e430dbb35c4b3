#include "app/DesktopOpener.h"
#include "support/HangLimit.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

// An xdg-open that records its argument and exits as told: 0 when something opened the address, 3 when nothing on
// the desktop handles it.
QString fakeOpener(const QTemporaryDir &dir, int exitCode)
{
    const QString path = dir.filePath(QStringLiteral("xdg-open-%1").arg(exitCode));
    QFile file(path);
    const QByteArray script = "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.asked\"\nexit " + QByteArray::number(exitCode) + "\n";
    if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size())
        return {};
    file.close();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

// QDesktopServices would report both as opened: it only starts the opener. The exit status tells them apart.
TEST(DesktopOpener, TheOpenersExitStatusSaysWhetherAnythingShowedTheFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("Day 1 #2"));
    for (const int exitCode : {0, 3}) {
        SCOPED_TRACE(exitCode);
        const QString program = fakeOpener(dir, exitCode);
        ASSERT_FALSE(program.isEmpty());
        std::optional<bool> opened;
        int answers = 0;
        DesktopOpener::open(
            QUrl::fromLocalFile(folder),
            [&](bool answer) {
                opened = answer;
                ++answers;
            },
            program);
        ASSERT_TRUE(waitUntil([&] { return opened.has_value(); }));
        EXPECT_EQ(*opened, exitCode == 0);
        QFile asked(program + QStringLiteral(".asked"));
        ASSERT_TRUE(asked.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(asked.readAll()), folder) << "the path itself, as one argument";
        EXPECT_EQ(answers, 1);
    }
    std::optional<bool> opened;
    DesktopOpener::open(QUrl::fromLocalFile(folder), [&](bool answer) { opened = answer; },
                        dir.filePath(QStringLiteral("no-such-opener")));
    ASSERT_TRUE(waitUntil([&] { return opened.has_value(); }));
    EXPECT_FALSE(*opened);
}
