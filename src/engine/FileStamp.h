#pragma once

#include <QString>

#include <optional>

struct stat;

// Which file an item is and how it stands: its device and inode tell one file from another (within one mount: FAT,
// exFAT and FUSE file systems number files anew at every mount), and its size, modification time and change time
// say whether it was written to. The change time moves with every write, rename or change of times, and nobody can
// set it back (`touch -r` sets the modification time only); a file system that keeps none reports the same one.
struct FileStamp
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNsecs = 0; // since 1970 UTC
    qint64 changedNsecs = 0;

    static FileStamp of(const struct stat &status);
    // The item at `path` if it is a regular file, read without following a final symbolic link; none otherwise.
    static std::optional<FileStamp> at(const QString &path);

    // The same file, whatever was written to it.
    bool sameFile(const FileStamp &other) const { return device == other.device && inode == other.inode; }

    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};
