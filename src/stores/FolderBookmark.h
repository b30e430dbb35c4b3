#pragma once

#include "platform/MountTable.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// What Orvel keeps of a favorite folder so that the folder can be found again after it moved: the file system's UUID,
// the folder's path inside that file system, the mount point it was seen under, its inode number and, where the file
// system keeps one, its birth time.
//
// Linux has no bookmarks that the system follows for us, so this is what can be followed:
// - a drive that mounts under another mount point: found again by its file-system UUID;
// - a folder renamed or moved within its file system, when that file system keeps inode numbers (ext4, btrfs, xfs,
//   f2fs, tmpfs…): found by a bounded search for the same inode, starting at the nearest surviving parent. A number
//   is no name: ext4 gives a freed one to the next folder made, so the folder found must also have the bookmarked
//   birth time (where both are known) or, for a bookmark without one, the bookmarked name. Otherwise the folder
//   counts as gone.
// What cannot be followed: a folder moved on exFAT or FAT (FUSE drivers number inodes anew on every mount, so an
// inode says nothing), a folder moved to another file system, and a file system without a UUID that mounts elsewhere.
namespace FolderBookmark {

// The bookmark of an existing folder; nothing when the path is no folder or its mount cannot be found.
std::optional<QByteArray> make(const QString &folderPath);
std::optional<QByteArray> make(const QString &folderPath, const QList<MountEntry> &mounts);

// The UUID of the file system the bookmark's folder is on; empty when it has none (a share, a tmpfs) or the bookmark
// is unreadable. Reads nothing but the bookmark.
QString fileSystemUuid(const QByteArray &bookmark);

// The two bookmarks name one folder: the same file system (by its UUID) and the same path inside it, whatever mount
// point each saw it under. False when either file system has no UUID. Reads nothing but the bookmarks.
bool sameFolder(const QByteArray &a, const QByteArray &b);

struct Resolution
{
    QString path;
    bool stale = false; // the folder is no longer where the bookmark says: it should be made anew
};

// Where the folder is now; nothing when it cannot be found (its drive is not mounted, or it cannot be followed).
std::optional<Resolution> resolve(const QByteArray &bookmark);
std::optional<Resolution> resolve(const QByteArray &bookmark, const QList<MountEntry> &mounts);

} // namespace FolderBookmark
