/*
 * Checks the desktop entry's text and its installation with the icon under a data folder. Each
 * install test gets its own temporary folder, so the user's real menu entries stay untouched. The
 * paths from userPaths go to install, whose result is either the list of files it wrote or an
 * error text.
 */
#include "orvel/DesktopIntegration.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives a marker instead of empty bytes when the file cannot be opened, so a missing file is not
// mistaken for an empty one.
QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(DesktopIntegration, TheEntryStartsThisExecutableAndNamesTheIcon)
{
    const QString entry = QString::fromUtf8(DesktopIntegration::desktopEntry(QStringLiteral("/opt/My Apps/orvel")));
    const QStringList lines = entry.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.first(), QStringLiteral("[Desktop Entry]"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Type=Application")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Name=Orvel")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Icon=orvel")));
    // The path holds a space: without the quotes, Exec would be split into "/opt/My" and
    // "Apps/orvel".
    EXPECT_TRUE(lines.contains(QStringLiteral("Exec=\"/opt/My Apps/orvel\""))) << qPrintable(entry);
}

TEST(DesktopIntegration, InstallsBothFilesOnceAndRewritesOnlyWhatChanged)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const DesktopIntegration::Paths paths = DesktopIntegration::userPaths(home.path());
    EXPECT_EQ(paths.desktopEntry, home.path() + QStringLiteral("/applications/orvel.desktop"));
    EXPECT_EQ(paths.icon, home.path() + QStringLiteral("/icons/hicolor/scalable/apps/orvel.svg"));

    const QByteArray icon("<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    const QByteArray entry = DesktopIntegration::desktopEntry(QStringLiteral("/usr/bin/orvel"));
    Expected<QStringList> first = DesktopIntegration::install(paths, entry, icon);
    ASSERT_TRUE(first) << qPrintable(first.error());
    // The comparison is exact, so the order counts too: the icon is listed before the entry.
    EXPECT_EQ(*first, (QStringList{paths.icon, paths.desktopEntry}));
    EXPECT_EQ(read(paths.desktopEntry), entry);
    EXPECT_EQ(read(paths.icon), icon);

    Expected<QStringList> again = DesktopIntegration::install(paths, entry, icon);
    ASSERT_TRUE(again);
    // An empty list is still a success: both files already held these bytes.
    EXPECT_TRUE(again->isEmpty());

    // Only the executable's path differs here and the icon's bytes are the same, so the list must
    // name the entry alone.
    const QByteArray moved = DesktopIntegration::desktopEntry(QStringLiteral("/home/me/build/orvel"));
    Expected<QStringList> afterMove = DesktopIntegration::install(paths, moved, icon);
    ASSERT_TRUE(afterMove);
    EXPECT_EQ(*afterMove, QStringList{paths.desktopEntry});
    EXPECT_EQ(read(paths.desktopEntry), moved);
}

TEST(DesktopIntegration, AFolderThatCannotBeMadeIsReportedAndNothingIsHalfWritten)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QFile blocker(home.filePath(QStringLiteral("applications")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    const DesktopIntegration::Paths paths = DesktopIntegration::userPaths(home.path());
    Expected<QStringList> result = DesktopIntegration::install(paths, "entry", "icon");
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().contains(home.filePath(QStringLiteral("applications")))) << qPrintable(result.error());
    EXPECT_FALSE(QFileInfo::exists(paths.desktopEntry));
}

} // namespace
