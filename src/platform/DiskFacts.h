#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class CommandRunner;

// What the system knows about the block device behind one volume: enough to tell a memory card from the startup
// disk or the disk that holds the destination. Read from `findmnt -J` (which device backs a path) and `lsblk -J`
// (the device, the whole disk it belongs to, its file system and how it is attached).
struct DiskFacts
{
    QString deviceIdentifier;               // the kernel's device name ("sdb1", "mmcblk0p1", "loop3p1"), never empty
    std::optional<QString> parentWholeDisk; // the kernel name of the whole disk that holds it (itself for a whole disk)
    std::optional<QString> mountPoint;
    std::optional<QString> volumeName;
    std::optional<QString> filesystemType; // lsblk's short name: "exfat", "vfat", "ext4", …
    std::optional<QString> filesystemName; // a readable name: "exFAT", "FAT32", "NTFS", …
    bool isInternal = false;
    bool isOSInternal = false;
    bool isRemovable = false;
    bool isEjectable = false;
    bool isRemovableOrExternal = false;

    friend bool operator==(const DiskFacts &, const DiskFacts &) = default;

    // The facts of a path (it begins with "/": the volume that holds it) or of a device by its kernel name. Every
    // failure (a command that cannot run or ends with a non-zero status, output that cannot be read, a path whose
    // volume has no block device) gives no facts. Blocking.
    static std::optional<DiskFacts> read(const CommandRunner &runner, const QString &target);

    // The device that `findmntJson` names as the source of the mount, found in `lsblkJson`; the mount's target is
    // the mount point.
    static std::optional<DiskFacts> fromMount(const QByteArray &findmntJson, const QByteArray &lsblkJson);
    // The device with the kernel name `deviceName`, found in `lsblkJson`; its mount point as lsblk reports it.
    static std::optional<DiskFacts> fromDevice(const QString &deviceName, const QByteArray &lsblkJson);

    // The path is on a mount that has no block device behind it (a tmpfs, a network share, an overlay): nothing
    // there is on a card. False also when that cannot be told. Blocking.
    static bool onNoBlockDevice(const CommandRunner &runner, const QString &path);
    // The mount `findmntJson` names has a source that is no device path and an anonymous device number.
    static bool isDeviceless(const QByteArray &findmntJson);

    static const QString findmntProgram;
    static const QString lsblkProgram;
    static QStringList findmntArguments(const QString &path);
    static QStringList lsblkArguments();
};
