/*
 * Turns a mount table entry into facts about its volume, where an unset optional means unknown.
 * The mount's type and place settle two facts at once; the rest hang on a device number found
 * through the mount source. That number keys both lookups: udev's record gives label, UUID and
 * bus, and the sysfs directory leads to the disk whose removable, ejectable, internal and disk
 * image facts are judged. Without a number or a sysfs directory, the reading ends there and
 * returns what it has gathered.
 */
#include "platform/VolumeFacts.h"

#include "platform/UdevDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

struct DeviceNumber
{
    quint32 major = 0;
    quint32 minor = 0;
    QString text() const { return QString::number(major) + u':' + QString::number(minor); }
};

// An unreadable file gives the same empty bytes as an empty one. Trimming drops the newline sysfs
// puts after a value, so callers can compare or parse the result directly.
QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(4096).trimmed();
}

// The whole type name must match, so a type not listed, other FUSE ones included, counts as local.
bool isNetworkFileSystem(const QString &type)
{
    static const QStringList network{
        QStringLiteral("nfs"),       QStringLiteral("nfs4"),      QStringLiteral("cifs"),
        QStringLiteral("smb3"),      QStringLiteral("smbfs"),     QStringLiteral("9p"),
        QStringLiteral("ceph"),      QStringLiteral("afs"),       QStringLiteral("glusterfs"),
        QStringLiteral("fuse.sshfs"), QStringLiteral("fuse.rclone"), QStringLiteral("fuse.glusterfs"),
    };
    return network.contains(type);
}

std::optional<DeviceNumber> parseDeviceNumber(const QByteArray &text)
{
    const qsizetype colon = text.indexOf(':');
    // Turns away empty text as well as a missing major: "8:17" gives 8 and 17, ":17" gives
    // nothing.
    if (colon <= 0)
        return std::nullopt;
    bool majorOk = false;
    bool minorOk = false;
    DeviceNumber number{text.left(colon).toUInt(&majorOk), text.mid(colon + 1).toUInt(&minorOk)};
    if (!majorOk || !minorOk)
        return std::nullopt;
    return number;
}

// FUSE mounts (exFAT here) carry an anonymous device number in the mount table, so the block device is found through
// the mount source instead.
std::optional<DeviceNumber> blockDevice(const MountEntry &mount, const DeviceRoots &roots)
{
    if (!mount.source.startsWith(u'/'))
        return std::nullopt;
    struct stat status{};
    if (::stat(QFile::encodeName(mount.source).constData(), &status) == 0 && S_ISBLK(status.st_mode))
        return DeviceNumber{::major(status.st_rdev), ::minor(status.st_rdev)};
    // Without a usable device node, sysfs may still know the number under the node's last name:
    // "/dev/sdb1" is looked up in class/block/sdb1/dev.
    if (mount.source.startsWith(QLatin1String("/dev/"))) {
        const QString name = QFileInfo(mount.source).fileName();
        return parseDeviceNumber(readSmallFile(roots.sys + u"/class/block/" + name + u"/dev"));
    }
    return std::nullopt;
}

std::optional<QString> nonEmpty(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

// Works on bytes, since one character may be spread over several escapes: "\xc3\xa9" becomes "é"
// only because both are decoded before the UTF-8 conversion. An escape cut short, or without a hex
// number, stays as written.
QString VolumeFacts::decodeUdevEscapes(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QByteArray decoded;
    decoded.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\\' && i + 3 < bytes.size() && bytes[i + 1] == 'x') {
            bool ok = false;
            const int value = bytes.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                decoded.append(char(value));
                i += 3;
                continue;
            }
        }
        decoded.append(bytes[i]);
    }
    return QString::fromUtf8(decoded);
}

VolumeFacts VolumeFacts::read(const MountEntry &mount, const DeviceRoots &roots)
{
    VolumeFacts facts;
    facts.isRootFileSystem = mount.mountPoint == u"/";
    facts.isLocal = !isNetworkFileSystem(mount.fsType);

    const std::optional<DeviceNumber> device = blockDevice(mount, roots);
    if (!device)
        return facts;
    facts.device = device->text();

    const QHash<QString, QString> udev = UdevDatabase::blockProperties(device->major, device->minor, roots.udevData);
    if (const QString encoded = udev.value(QStringLiteral("ID_FS_LABEL_ENC")); !encoded.isEmpty())
        facts.name = decodeUdevEscapes(encoded);
    else
        facts.name = nonEmpty(udev.value(QStringLiteral("ID_FS_LABEL")));
    facts.uuid = nonEmpty(udev.value(QStringLiteral("ID_FS_UUID")));

    // The entry is a link named by device number. Resolving it gives the real path, whose parent
    // directories name the disk and the bus it hangs on.
    const QString sysDevice = QFileInfo(roots.sys + u"/dev/block/" + device->text()).canonicalFilePath();
    if (sysDevice.isEmpty())
        return facts;
    // A partition's removable flag, bus and loop backing belong to the disk that holds it.
    const QString disk = QFileInfo::exists(sysDevice + u"/partition") ? QFileInfo(sysDevice).path() : sysDevice;
    const QString diskName = QFileInfo(disk).fileName();

    facts.isDiskImage = diskName.startsWith(QLatin1String("loop")) || diskName.startsWith(QLatin1String("nbd"))
                        || diskName.startsWith(QLatin1String("ublkb")) || QFileInfo::exists(disk + u"/loop");
    // Built-in SD readers report their slot as not removable although every card in them is.
    const bool memoryCard = diskName.startsWith(QLatin1String("mmcblk")) || diskName.startsWith(QLatin1String("mspblk"));
    const QString bus = udev.value(QStringLiteral("ID_BUS"));
    const bool hotPlugBus = bus == u"usb" || bus == u"ieee1394" || disk.contains(QLatin1String("/usb"))
                            || disk.contains(QLatin1String("/firewire"));

    // A missing or unreadable flag reads as empty and so counts as not removable.
    facts.isRemovable = readSmallFile(disk + u"/removable") == "1" || memoryCard || facts.isDiskImage;
    // A USB hard disk whose flag is "0" comes out not removable, yet ejectable and not internal.
    facts.isEjectable = *facts.isRemovable || hotPlugBus;
    facts.isInternal = !(facts.isDiskImage || memoryCard || hotPlugBus);
    return facts;
}

std::optional<VolumeFacts> VolumeFacts::read(const QString &mountPoint, const QList<MountEntry> &table,
                                             const DeviceRoots &roots)
{
    // The mount made last at a path is the one in sight there.
    for (auto it = table.crbegin(); it != table.crend(); ++it) {
        // The paths must be equal: a folder inside the volume finds no entry.
        if (it->mountPoint == mountPoint)
            return read(*it, roots);
    }
    return std::nullopt;
}
