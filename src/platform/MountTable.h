#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include <sys/types.h>

// One line of /proc/self/mountinfo: a file system attached somewhere in this process's view of the tree.
struct MountEntry
{
    int mountId = 0;
    int parentId = 0;
    unsigned major = 0;               // the device number of the mounted file system (st_dev of files beneath it)
    unsigned minor = 0;
    QString root;                     // the folder of the file system that appears at the mount point
    QString mountPoint;               // octal escapes decoded
    QString mountOptions;             // per-mount options ("ro,nosuid,…")
    QString fsType;                   // "ext4", "fuseblk", "fuse.sshfs", …
    QString source;                   // "/dev/loop0", "tmpfs", …; octal escapes decoded
    QString superOptions;

    friend bool operator==(const MountEntry &, const MountEntry &) = default;
};

// The kernel's mount table as this process sees it. Reading it takes no lock and starts no process.
namespace MountTable {

// Parses the text of a mountinfo file; malformed lines are skipped.
QList<MountEntry> parse(const QByteArray &text);
QList<MountEntry> read(const QString &file = QStringLiteral("/proc/self/mountinfo"));
// The table as this process sees it now.
QList<MountEntry> current();
// How a part that says where a card is reads the table: `current`, or a test's own.
using Reader = std::function<QList<MountEntry>()>;

// Undoes the kernel's octal escapes ("\040" for a space, "\011", "\012", "\134").
QString decodeEscapes(const QByteArray &field);

// The mount that holds `path`: the most recent entry whose device is the path's st_dev, else the entry with the
// longest mount point above the path. Absent when the path cannot be examined.
std::optional<MountEntry> entryFor(const QString &path, const QList<MountEntry> &entries);
std::optional<MountEntry> entryFor(const QString &path);

} // namespace MountTable
