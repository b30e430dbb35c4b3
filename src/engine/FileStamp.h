#pragma once

#include <QString>

#include <optional>

struct stat;

// Which file an item is and how it stands: its device and inode tell one file from another, and its size,
// modification time and change time say whether it was written to. The change time moves with every write, rename or
// change of times, and nobody can set it back (`touch -r` sets the modification time only); a file system that keeps
// none reports the same one.
//
// FAT, exFAT and FUSE file systems number files as they are looked up: once the kernel forgets a file (memory
// pressure, a cache dropped by any program), the next look may give it another number. On those, the number says
// nothing, and only the size and times are compared: a file written in place with its times set back looks untouched
// there.
struct FileStamp
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNsecs = 0; // since 1970 UTC
    qint64 changedNsecs = 0;
    bool numbersKept = true; // its file system keeps a file's inode number for as long as it is mounted

    static FileStamp of(const struct stat &status, bool numbersKept);
    // The item at `path` if it is a regular file, read without following a final symbolic link; none otherwise.
    static std::optional<FileStamp> at(const QString &path);
    // Whether the file system of the file open at `fd` keeps inode numbers; true when it cannot tell.
    static bool keepsNumbers(int fd);
    // Whether a file system of this kind (statfs's f_type) keeps inode numbers.
    static bool keepsNumbersOn(qint64 fileSystemType);

    // The same file, whatever was written to it: known only where both numbers are kept.
    bool sameFile(const FileStamp &other) const
    {
        return numbersKept && other.numbersKept && device == other.device && inode == other.inode;
    }

    // Untouched, as far as the file system tells: the inode compared only where both numbers are kept.
    friend bool operator==(const FileStamp &a, const FileStamp &b)
    {
        return a.device == b.device && a.size == b.size && a.modifiedNsecs == b.modifiedNsecs
            && a.changedNsecs == b.changedNsecs && a.numbersKept == b.numbersKept
            && (!a.numbersKept || a.inode == b.inode);
    }
};
