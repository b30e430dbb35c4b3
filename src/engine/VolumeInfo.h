#pragma once

#include <QString>

#include <optional>

// Questions about the volume that holds a path: free and total space, its file system and whether Orvel can write
// to it. Stateless; callable from any thread.
namespace VolumeInfo {

// The file-system statistics of a volume.
struct StatfsInfo
{
    qint64 availableBytes = 0; // blocks available to an unprivileged user times the fragment size
    qint64 totalBytes = 0;     // all blocks times the fragment size
    QString fsType;            // the file system's type name; a FUSE block mount reports its device's real type
    bool isReadOnly = false;

    friend bool operator==(const StatfsInfo &, const StatfsInfo &) = default;
};

// Facts a desktop may know about a volume beyond the statistics. Linux reports none of them, so the path functions
// below pass an empty set; the rules that combine them with the statistics stay in one place.
struct VolumeValues
{
    std::optional<bool> isReadOnly;
    std::optional<QString> formatDescription;
    std::optional<qint64> availableForImportantUsage;
    std::optional<qint64> available;
    std::optional<qint64> total;
};

// Absent when the statistics cannot be read.
std::optional<StatfsInfo> statfsInfo(const QString &path);

// A readable file-system name ("exFAT", "FAT32", "NTFS", …) from the type and a description, each optional.
std::optional<QString> formatName(const std::optional<QString> &fsType, const std::optional<QString> &description);

// The sentence shown when a destination is read-only.
QString readOnlyMessage(const std::optional<QString> &format);

std::optional<QString> readOnlyReason(const VolumeValues &values, const std::optional<StatfsInfo> &stats);
std::optional<QString> readOnlyReason(const QString &path);

std::optional<qint64> availableBytes(const VolumeValues &values, const std::optional<StatfsInfo> &stats);
std::optional<qint64> availableBytes(const QString &path);

std::optional<qint64> totalBytes(const VolumeValues &values, const std::optional<StatfsInfo> &stats);
std::optional<qint64> totalBytes(const QString &path);

// The type name of the file system mounted as `entry`; for a FUSE block mount (exfat-fuse, ntfs-3g) the type udev
// found on the block device. Exposed for the tests.
QString fileSystemType(const QString &mountType, const QString &source);

} // namespace VolumeInfo
