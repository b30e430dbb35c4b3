#include "stores/FolderBookmark.h"

#include "platform/MountPaths.h"
#include "platform/UdevDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <fcntl.h>

#include <deque>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace FolderBookmark {

namespace {

using MountPaths::below;
using MountPaths::isBeneath;
using MountPaths::joined;

// The search for a moved folder runs on the main thread at every mount and unmount: it stays small.
constexpr int maximumFoldersVisited = 2000;
constexpr int maximumLevelsUp = 2;

const QSet<QString> &fileSystemsWithStableInodes()
{
    static const QSet<QString> types{QStringLiteral("ext2"),  QStringLiteral("ext3"),     QStringLiteral("ext4"),
                                     QStringLiteral("xfs"),   QStringLiteral("btrfs"),    QStringLiteral("f2fs"),
                                     QStringLiteral("tmpfs"), QStringLiteral("bcachefs"), QStringLiteral("jfs"),
                                     QStringLiteral("zfs"),   QStringLiteral("nilfs2"),   QStringLiteral("reiserfs")};
    return types;
}

QString fileSystemUuid(const MountEntry &entry)
{
    if (!entry.source.startsWith(QLatin1String("/dev/")))
        return {};
    return UdevDatabase::blockProperties(entry.source).value(QStringLiteral("ID_FS_UUID"));
}

struct Identity
{
    quint64 device = 0;
    quint64 inode = 0;
};

std::optional<Identity> identityOf(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return Identity{quint64(st.st_dev), quint64(st.st_ino)};
}

// The mount through which `canonical` is reached: of the mounts above it, the one with the longest mount point. (A
// file system mounted twice has several entries of one device; only the one above the path gives its place in it.)
std::optional<MountEntry> mountHolding(const QString &canonical, const QList<MountEntry> &mounts)
{
    std::optional<MountEntry> best;
    for (const MountEntry &entry : mounts) {
        if (isBeneath(canonical, entry.mountPoint) && (!best || entry.mountPoint.size() >= best->mountPoint.size()))
            best = entry;
    }
    return best;
}

// When the folder at `path` was made, as "seconds.nanoseconds"; nothing where the file system keeps no birth time
// (ext4, btrfs, xfs and tmpfs keep one; FAT, exFAT through FUSE and most shares do not).
std::optional<QString> birthTimeOf(const QString &path)
{
    struct statx st {};
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &st) != 0
        || !(st.stx_mask & STATX_BTIME))
        return std::nullopt;
    return QStringLiteral("%1.%2").arg(st.stx_btime.tv_sec).arg(st.stx_btime.tv_nsec, 9, 10, QLatin1Char('0'));
}

// Whether the folder that now has the bookmarked inode number is the bookmarked folder. The number alone says
// little: ext4 hands a freed number to the next folder made, so a deleted destination would be followed into a
// stranger's folder. The birth time tells them apart where both are known; a bookmark made before birth times were
// kept only follows a folder that kept its name.
bool isSameFolder(const QString &found, const QString &bookmarkedName, const std::optional<QString> &bookmarkedBirth)
{
    if (bookmarkedBirth) {
        if (const auto birth = birthTimeOf(found))
            return *birth == *bookmarkedBirth;
    }
    return !bookmarkedName.isEmpty() && QFileInfo(found).fileName() == bookmarkedName;
}

// Looks for the directory with `inode` below `start`, breadth first, staying on one device and never following links.
std::optional<QString> findInode(const QString &start, quint64 device, quint64 inode, QSet<QString> &visited,
                                 int &budget)
{
    std::deque<QString> queue{start};
    while (!queue.empty() && budget > 0) {
        const QString folder = queue.front();
        queue.pop_front();
        if (visited.contains(folder))
            continue;
        visited.insert(folder);
        --budget;
        const QStringList names =
            QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
        for (const QString &name : names) {
            const QString child = joined(folder, name);
            const auto id = identityOf(child);
            if (!id || id->device != device)
                continue;
            if (id->inode == inode)
                return child;
            queue.push_back(child);
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> make(const QString &folderPath)
{
    return make(folderPath, MountTable::read());
}

std::optional<QByteArray> make(const QString &folderPath, const QList<MountEntry> &mounts)
{
    const QString canonical = QFileInfo(folderPath).canonicalFilePath();
    const auto id = canonical.isEmpty() ? std::nullopt : identityOf(canonical);
    if (!id)
        return std::nullopt;
    const auto mount = mountHolding(canonical, mounts);
    if (!mount)
        return std::nullopt;
    QJsonObject object{
        {QStringLiteral("mountPoint"), mount->mountPoint},
        {QStringLiteral("pathInFileSystem"), QDir::cleanPath(joined(mount->root, below(canonical, mount->mountPoint)))},
        {QStringLiteral("inode"), QString::number(id->inode)},
        {QStringLiteral("fileSystemType"), mount->fsType},
    };
    const QString uuid = fileSystemUuid(*mount);
    if (!uuid.isEmpty())
        object.insert(QStringLiteral("fileSystemUuid"), uuid);
    if (const auto birth = birthTimeOf(canonical))
        object.insert(QStringLiteral("birthTime"), *birth);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString fileSystemUuid(const QByteArray &bookmark)
{
    return QJsonDocument::fromJson(bookmark).object().value(QStringLiteral("fileSystemUuid")).toString();
}

bool sameFolder(const QByteArray &a, const QByteArray &b)
{
    const QJsonObject first = QJsonDocument::fromJson(a).object();
    const QJsonObject second = QJsonDocument::fromJson(b).object();
    const QString uuid = first.value(QStringLiteral("fileSystemUuid")).toString();
    const QString path = first.value(QStringLiteral("pathInFileSystem")).toString();
    return !uuid.isEmpty() && !path.isEmpty() && uuid == second.value(QStringLiteral("fileSystemUuid")).toString()
        && path == second.value(QStringLiteral("pathInFileSystem")).toString();
}

std::optional<Resolution> resolve(const QByteArray &bookmark)
{
    return resolve(bookmark, MountTable::read());
}

std::optional<Resolution> resolve(const QByteArray &bookmark, const QList<MountEntry> &mounts)
{
    const QJsonObject object = QJsonDocument::fromJson(bookmark).object();
    const QString oldMountPoint = object.value(QStringLiteral("mountPoint")).toString();
    const QString pathInFileSystem = object.value(QStringLiteral("pathInFileSystem")).toString();
    const QString uuid = object.value(QStringLiteral("fileSystemUuid")).toString();
    const QString type = object.value(QStringLiteral("fileSystemType")).toString();
    bool inodeOk = false;
    const quint64 inode = object.value(QStringLiteral("inode")).toString().toULongLong(&inodeOk);
    if (oldMountPoint.isEmpty() || !pathInFileSystem.startsWith(u'/'))
        return std::nullopt;

    // Where the file system is mounted now, and the path of the folder through that mount.
    std::optional<MountEntry> mount;
    for (const MountEntry &entry : mounts) {
        const bool same = uuid.isEmpty() ? entry.mountPoint == oldMountPoint : fileSystemUuid(entry) == uuid;
        if (same && isBeneath(pathInFileSystem, entry.root)
            && (!mount || entry.mountPoint == oldMountPoint || entry.root.size() < mount->root.size()))
            mount = entry;
    }
    if (!mount)
        return std::nullopt;
    const QString where = joined(mount->mountPoint, below(pathInFileSystem, mount->root));
    const bool moved = mount->mountPoint != oldMountPoint;
    if (const auto found = identityOf(where))
        return Resolution{where, moved};

    // Renamed or moved inside its file system: an inode number that survives a remount finds it; its birth time or
    // its name then tells it from a folder made later that took the number.
    if (!inodeOk || !fileSystemsWithStableInodes().contains(type))
        return std::nullopt;
    const auto rootId = identityOf(mount->mountPoint);
    if (!rootId)
        return std::nullopt;
    QSet<QString> visited;
    int budget = maximumFoldersVisited;
    QString start = QFileInfo(where).absolutePath();
    while (!identityOf(start) && start != mount->mountPoint && isBeneath(start, mount->mountPoint))
        start = QFileInfo(start).absolutePath();
    const QString birth = object.value(QStringLiteral("birthTime")).toString();
    const QString name = QFileInfo(pathInFileSystem).fileName();
    // A folder usually moves near where it was: search the nearest surviving parent, then a few levels above it.
    for (int level = 0; level <= maximumLevelsUp && budget > 0; ++level) {
        // An inode number is held by one folder at a time: when its holder is another folder, the bookmarked one
        // is gone, and the destination reads as missing, as any deleted one does.
        if (const auto found = findInode(start, rootId->device, inode, visited, budget))
            return isSameFolder(*found, name, birth.isEmpty() ? std::nullopt : std::optional(birth))
                       ? std::optional(Resolution{*found, true})
                       : std::nullopt;
        if (start == mount->mountPoint || !isBeneath(start, mount->mountPoint))
            break;
        start = QFileInfo(start).absolutePath();
    }
    return std::nullopt;
}

} // namespace FolderBookmark
