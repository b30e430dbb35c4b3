#include "stores/FolderBookmark.h"

#include "StoreTestSupport.h"
#include "support/InodeReuse.h"

#include <gtest/gtest.h>

#include <QDir>

// Runs on the file system of the temporary folder, which must keep inode numbers (ext4, btrfs, xfs, tmpfs…).
namespace {

// A bookmark as the version before birth times wrote it.
QByteArray withoutBirthTime(const QByteArray &bookmark)
{
    QJsonObject object = QJsonDocument::fromJson(bookmark).object();
    object.remove(QStringLiteral("birthTime"));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray withInode(const QByteArray &bookmark, quint64 inode)
{
    QJsonObject object = QJsonDocument::fromJson(bookmark).object();
    object.insert(QStringLiteral("inode"), QString::number(inode));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

// A folder renamed or moved within its file system is followed; a deleted folder is not followed into the folder that
// took its inode number, whatever that folder is called.
TEST(FolderBookmark, FollowsAMovedFolderAndNoFolderThatTookItsNumber)
{
    enum class Change { moved, deletedAndNumberTaken };
    struct Case
    {
        const char *name;
        bool savedBeforeBirthTimes;
        Change change;
        QString to; // where the folder went, or the folder made afterwards that took its number
        bool followed;
    };
    const Case cases[] = {
        {"renamed in place", false, Change::moved, QStringLiteral("Clients/Acme/Footage 2024"), true},
        {"moved and renamed", false, Change::moved, QStringLiteral("Archive/Acme footage"), true},
        {"old bookmark, moved keeping its name", true, Change::moved, QStringLiteral("Archive/Footage"), true},
        {"old bookmark, renamed: the number alone is not enough", true, Change::moved,
         QStringLiteral("Clients/Acme/Footage 2024"), false},
        {"deleted, a sibling took its number", false, Change::deletedAndNumberTaken,
         QStringLiteral("Clients/Acme/Stills"), false},
        {"deleted, a folder of its name elsewhere took its number", false, Change::deletedAndNumberTaken,
         QStringLiteral("Archive/Footage"), false},
        {"old bookmark, deleted, a sibling took its number", true, Change::deletedAndNumberTaken,
         QStringLiteral("Clients/Acme/Stills"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StoreFolder folder;
        const QString original = folder.makeFolder(QStringLiteral("Clients/Acme/Footage"));
        folder.makeFolder(QStringLiteral("Archive"));
        const std::optional<QByteArray> made = FolderBookmark::make(original);
        ASSERT_TRUE(made.has_value());
        QByteArray bookmark = c.savedBeforeBirthTimes ? withoutBirthTime(*made) : *made;

        const QString to = folder.path(c.to);
        if (c.change == Change::moved) {
            ASSERT_TRUE(QDir().rename(original, to));
        } else {
            const quint64 freed = InodeReuse::inodeOf(original);
            ASSERT_TRUE(QDir(original).removeRecursively());
            const QFileInfo target(to);
            // Where the file system did not give the number out again in time, the bookmark is pointed at the
            // folder made instead: what it then meets is the same.
            if (!InodeReuse::makeFolderTaking(target.absolutePath(), target.fileName(), freed)) {
                ASSERT_TRUE(QDir().mkpath(to));
                bookmark = withInode(bookmark, InodeReuse::inodeOf(to));
            }
        }

        const auto resolved = FolderBookmark::resolve(bookmark);
        if (c.followed) {
            ASSERT_TRUE(resolved.has_value());
            EXPECT_EQ(resolved->path, to);
            EXPECT_TRUE(resolved->stale) << "a followed bookmark is made anew";
        } else {
            EXPECT_FALSE(resolved.has_value()) << "followed to " << (resolved ? resolved->path.toStdString() : "");
        }
    }
}

// The birth time is one more key of the bookmark's JSON: a bookmark saved before it still finds its folder where it
// is, and a new bookmark keeps every key the version before it read.
TEST(FolderBookmark, BookmarksReadBothWays)
{
    StoreFolder folder;
    const QString path = folder.makeFolder(QStringLiteral("Footage"));
    const std::optional<QByteArray> made = FolderBookmark::make(path);
    ASSERT_TRUE(made.has_value());
    const QJsonObject object = QJsonDocument::fromJson(*made).object();
    const auto field = [&](const char *key) { return object.value(QLatin1String(key)).toString(); };
    for (const char *key : {"mountPoint", "pathInFileSystem", "inode", "fileSystemType"})
        EXPECT_FALSE(field(key).isEmpty()) << key;
    EXPECT_FALSE(field("birthTime").isEmpty()) << "the temporary folder's file system keeps birth times";

    // Written out as the version before wrote it, key by key.
    const QByteArray old =
        QStringLiteral(R"({"fileSystemType":"%1","inode":"%2","mountPoint":"%3","pathInFileSystem":"%4"})")
            .arg(field("fileSystemType"), field("inode"), field("mountPoint"), field("pathInFileSystem"))
            .toUtf8();
    for (const QByteArray &bookmark : {*made, old}) {
        const auto resolved = FolderBookmark::resolve(bookmark);
        ASSERT_TRUE(resolved.has_value());
        EXPECT_EQ(resolved->path, path);
        EXPECT_FALSE(resolved->stale);
    }
}
