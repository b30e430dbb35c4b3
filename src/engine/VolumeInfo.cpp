/*
 * Answers questions about a mounted volume by combining one statvfs call with the mount table and,
 * for FUSE block mounts, the udev database. Each overload that takes a path reads the statistics
 * afresh and hands them, with an empty set of desktop facts, to the overload that holds the rule.
 * Those rules do no reading of their own, and they return an empty optional when neither source
 * knows the answer. The type found for the mount ends up in the read-only sentence through the
 * table of readable names.
 */
#include "engine/VolumeInfo.h"

#include "platform/MountTable.h"
#include "platform/Text.h"
#include "platform/UdevDatabase.h"

#include <QFile>
#include <QSysInfo>

#include <limits>

#include <sys/statvfs.h>

namespace VolumeInfo {

namespace {

// Sizes that do not fit 64 bits cannot occur on a real volume; saturate rather than wrap.
qint64 bytes(unsigned long long blocks, unsigned long fragmentSize)
{
    const unsigned long long limit = static_cast<unsigned long long>(std::numeric_limits<qint64>::max());
    // Dividing the limit tests the product without computing it, so the test itself cannot
    // overflow. With 4096-byte fragments, 2^51 - 1 blocks still multiply out, while 2^51 blocks
    // would make 2^63 and are capped. The zero test comes first because it guards the division.
    if (fragmentSize != 0 && blocks > limit / fragmentSize)
        return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(blocks * fragmentSize);
}

} // namespace

QString fileSystemType(const QString &mountType, const QString &source)
{
    static const QString fuseBlock = QStringLiteral("fuseblk");
    if (mountType != fuseBlock && !mountType.startsWith(fuseBlock + u'.'))
        return mountType;
    // exfat-fuse and ntfs-3g mount as "fuseblk": the device itself says what it holds.
    const QString deviceType = UdevDatabase::blockProperties(source).value(QStringLiteral("ID_FS_TYPE"));
    // The udev answer goes before the mount type's suffix, which is used only when udev has none:
    // "fuseblk.exfat" then gives "exfat", and a bare "fuseblk" stays as it is.
    if (!deviceType.isEmpty())
        return deviceType;
    if (mountType.size() > fuseBlock.size())
        return mountType.mid(fuseBlock.size() + 1);
    return mountType;
}

std::optional<StatfsInfo> statfsInfo(const QString &path)
{
    struct statvfs st {};
    if (::statvfs(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    StatfsInfo info;
    // f_frsize is the unit of the block counts; f_bsize is only the preferred transfer size.
    info.availableBytes = bytes(st.f_bavail, st.f_frsize);
    info.totalBytes = bytes(st.f_blocks, st.f_frsize);
    info.isReadOnly = (st.f_flag & ST_RDONLY) != 0;
    // A path without a mount entry still gets its sizes and read-only flag; the type then stays
    // empty, which readOnlyReason treats as unknown.
    if (const auto entry = MountTable::entryFor(path))
        info.fsType = fileSystemType(entry->fsType, entry->source);
    return info;
}

// A type in the table wins over the description, and the description wins over a type the table
// lacks. So "vfat" gives "FAT32" whatever the description says, while "ext4" without a description
// comes back unchanged.
std::optional<QString> formatName(const std::optional<QString> &fsType, const std::optional<QString> &description)
{
    if (fsType) {
        struct Row { const char *type; const char *name; };
        static const Row table[] = {
            {"ntfs", "NTFS"},   {"ntfs3", "NTFS"},  {"ufsd_ntfs", "NTFS"}, {"tuxera_ntfs", "NTFS"},
            {"exfat", "exFAT"}, {"msdos", "FAT32"}, {"vfat", "FAT32"},     {"hfs", "Mac OS Extended"},
            {"hfsplus", "Mac OS Extended"},         {"apfs", "APFS"},
        };
        const QString lowered = Text::lowercased(*fsType);
        for (const Row &row : table) {
            if (lowered == QLatin1String(row.type))
                return QString::fromLatin1(row.name);
        }
    }
    if (description && !description->isEmpty()) {
        if (description->contains(QLatin1String("NTFS"), Qt::CaseInsensitive))
            return QStringLiteral("NTFS");
        return *description;
    }
    return fsType;
}

QString readOnlyMessage(const std::optional<QString> &format)
{
    if (!format)
        return QStringLiteral("This drive is read-only, so Orvel can\u2019t write to it \u2014 choose another");
    // This compares with the readable name, so every NTFS driver type must first have gone through
    // formatName.
    if (*format == QLatin1String("NTFS"))
        return QStringLiteral("This drive is read-only (NTFS). ") + QSysInfo::prettyProductName()
               + QStringLiteral(" can\u2019t write to it.");
    return QStringLiteral("This drive is read-only (") + *format
           + QStringLiteral("), so Orvel can\u2019t write to it \u2014 choose another");
}

std::optional<QString> readOnlyReason(const VolumeValues &values, const std::optional<StatfsInfo> &stats)
{
    // A desktop fact overrides the statistics even when it is false. If neither is known, the
    // result is the same as for a writable volume: no reason.
    std::optional<bool> readOnly = values.isReadOnly;
    if (!readOnly && stats)
        readOnly = stats->isReadOnly;
    if (!readOnly || !*readOnly)
        return std::nullopt;
    // An empty type becomes an absent one, so that the message leaves the format out instead of
    // showing empty parentheses.
    std::optional<QString> type;
    if (stats && !stats->fsType.isEmpty())
        type = stats->fsType;
    return readOnlyMessage(formatName(type, values.formatDescription));
}

std::optional<QString> readOnlyReason(const QString &path)
{
    return readOnlyReason(VolumeValues{}, statfsInfo(path));
}

// The first positive figure wins, in the order important usage, available, statistics. With
// important usage 0, available 0 and statistics of 500, the result is 500; with important usage 0
// and nothing else known, it is absent.
std::optional<qint64> availableBytes(const VolumeValues &values, const std::optional<StatfsInfo> &stats)
{
    // A 0 counts only when no source reports more; a 0 for important usage never counts by itself.
    if (values.availableForImportantUsage && *values.availableForImportantUsage > 0)
        return values.availableForImportantUsage;
    if (values.available && *values.available > 0)
        return values.available;
    if (stats && stats->availableBytes > 0)
        return stats->availableBytes;
    if (values.available && *values.available == 0)
        return qint64(0);
    if (stats && stats->availableBytes == 0)
        return qint64(0);
    return std::nullopt;
}

std::optional<qint64> availableBytes(const QString &path)
{
    return availableBytes(VolumeValues{}, statfsInfo(path));
}

std::optional<qint64> totalBytes(const VolumeValues &values, const std::optional<StatfsInfo> &stats)
{
    if (values.total && *values.total > 0)
        return values.total;
    // Statistics replace a desktop total of 0 even if their own total is 0. Without them, that 0
    // or an absent total is passed on.
    if (stats)
        return stats->totalBytes;
    return values.total;
}

std::optional<qint64> totalBytes(const QString &path)
{
    return totalBytes(VolumeValues{}, statfsInfo(path));
}

} // namespace VolumeInfo
