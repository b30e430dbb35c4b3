#include "platform/DiskFacts.h"

#include "platform/CommandRunner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

const QString DiskFacts::findmntProgram = QStringLiteral("/usr/bin/findmnt");
const QString DiskFacts::lsblkProgram = QStringLiteral("/usr/bin/lsblk");

QStringList DiskFacts::findmntArguments(const QString &path)
{
    // -v leaves a bind mount's or subvolume's "[/dir]" off the source, so it names the device alone.
    return {QStringLiteral("-J"), QStringLiteral("-v"), QStringLiteral("-o"), QStringLiteral("TARGET,SOURCE,MAJ:MIN"),
            QStringLiteral("-T"), path};
}

QStringList DiskFacts::lsblkArguments()
{
    // The whole tree, so that every device is found together with the whole disk it sits on.
    return {QStringLiteral("-J"), QStringLiteral("-b"), QStringLiteral("-o"),
            QStringLiteral("KNAME,PKNAME,PATH,MAJ:MIN,TYPE,MOUNTPOINT,LABEL,FSTYPE,FSVER,RM,HOTPLUG,TRAN")};
}

namespace {

std::optional<QString> text(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

// lsblk writes its flags as JSON booleans; older versions wrote "0" and "1".
bool flag(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    if (value.isBool())
        return value.toBool();
    if (value.isString())
        return value.toString() == u"1";
    if (value.isDouble())
        return value.toDouble() != 0;
    return false;
}

std::optional<QJsonArray> blockDevices(const QByteArray &lsblkJson)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(lsblkJson, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue devices = document.object().value(QLatin1String("blockdevices"));
    if (!devices.isArray())
        return std::nullopt;
    return devices.toArray();
}

struct Found
{
    QJsonObject device;
    QJsonObject wholeDisk; // the device at the end of its chain of parents
};

// Every device of lsblk's tree, in its order. Partitions usually hang below their disk, but not always (a partition
// added with partx stands alone), so parents are found by PKNAME and never by nesting.
QList<QJsonObject> flattened(const QJsonArray &devices)
{
    QList<QJsonObject> all;
    for (const QJsonValue &value : devices) {
        const QJsonObject device = value.toObject();
        all.append(device);
        all.append(flattened(device.value(QLatin1String("children")).toArray()));
    }
    return all;
}

std::optional<Found> findDevice(const QJsonArray &top, const std::function<bool(const QJsonObject &)> &matches)
{
    const QList<QJsonObject> all = flattened(top);
    const auto byName = [&](const QString &name) -> std::optional<QJsonObject> {
        for (const QJsonObject &device : all)
            if (device.value(QLatin1String("kname")).toString() == name)
                return device;
        return std::nullopt;
    };
    for (const QJsonObject &device : all) {
        if (!matches(device))
            continue;
        QJsonObject disk = device;
        // A partition of a mapped device of a partition: a few steps at most; the bound guards against a cycle.
        for (int step = 0; step < 8; ++step) {
            const QString parentName = disk.value(QLatin1String("pkname")).toString();
            const auto parent = parentName.isEmpty() ? std::nullopt : byName(parentName);
            if (!parent)
                break;
            disk = *parent;
        }
        return Found{device, disk};
    }
    return std::nullopt;
}

std::optional<QString> readableFileSystemName(const QString &type, const std::optional<QString> &version)
{
    if (type == u"vfat")
        return version ? version : std::optional<QString>(QStringLiteral("FAT"));
    static const QHash<QString, QString> names{
        {QStringLiteral("exfat"), QStringLiteral("exFAT")},     {QStringLiteral("ntfs"), QStringLiteral("NTFS")},
        {QStringLiteral("ntfs3"), QStringLiteral("NTFS")},      {QStringLiteral("hfsplus"), QStringLiteral("HFS+")},
        {QStringLiteral("apfs"), QStringLiteral("APFS")},       {QStringLiteral("btrfs"), QStringLiteral("Btrfs")},
        {QStringLiteral("xfs"), QStringLiteral("XFS")},         {QStringLiteral("udf"), QStringLiteral("UDF")},
        {QStringLiteral("iso9660"), QStringLiteral("ISO 9660")},
    };
    const auto it = names.constFind(type);
    if (it == names.constEnd())
        return std::nullopt;
    return *it;
}

DiskFacts factsOf(const Found &found)
{
    const QJsonObject &device = found.device;
    const QJsonObject &disk = found.wholeDisk;

    DiskFacts facts;
    facts.deviceIdentifier = device.value(QLatin1String("kname")).toString();
    facts.parentWholeDisk = text(disk, QLatin1String("kname"));
    facts.mountPoint = text(device, QLatin1String("mountpoint"));
    facts.filesystemType = text(device, QLatin1String("fstype"));
    facts.volumeName = text(device, QLatin1String("label"));
    if (facts.filesystemType) {
        facts.filesystemName = readableFileSystemName(*facts.filesystemType, text(device, QLatin1String("fsver")));
        // A file system without a label has an empty name, not an unknown one.
        if (!facts.volumeName)
            facts.volumeName = QString();
    }

    // A loop device is a disk image: it counts as removable external media, as a mounted disk image does elsewhere.
    const bool diskImage = disk.value(QLatin1String("type")).toString() == u"loop";
    const bool removable = diskImage || flag(device, QLatin1String("rm")) || flag(disk, QLatin1String("rm"));
    const bool hotplug = flag(device, QLatin1String("hotplug")) || flag(disk, QLatin1String("hotplug"));
    const bool usb = disk.value(QLatin1String("tran")).toString() == u"usb";
    facts.isRemovable = removable;
    facts.isEjectable = removable || hotplug;
    facts.isRemovableOrExternal = removable || hotplug || usb;
    facts.isInternal = !facts.isRemovableOrExternal;
    facts.isOSInternal = false;
    return facts;
}

bool hasName(const Found &found)
{
    return !found.device.value(QLatin1String("kname")).toString().isEmpty();
}

} // namespace

std::optional<DiskFacts> DiskFacts::fromDevice(const QString &deviceName, const QByteArray &lsblkJson)
{
    if (deviceName.isEmpty())
        return std::nullopt;
    const auto devices = blockDevices(lsblkJson);
    if (!devices)
        return std::nullopt;
    const auto found = findDevice(*devices, [&](const QJsonObject &device) {
        return device.value(QLatin1String("kname")).toString() == deviceName;
    });
    if (!found)
        return std::nullopt;
    return factsOf(*found);
}

std::optional<DiskFacts> DiskFacts::fromMount(const QByteArray &findmntJson, const QByteArray &lsblkJson)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(findmntJson, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonArray filesystems = document.object().value(QLatin1String("filesystems")).toArray();
    if (filesystems.isEmpty())
        return std::nullopt;
    const QJsonObject mount = filesystems.first().toObject();
    const auto target = text(mount, QLatin1String("target"));
    const auto source = text(mount, QLatin1String("source"));
    const QString majorMinor = mount.value(QLatin1String("maj:min")).toString();
    if (!target)
        return std::nullopt;

    const auto devices = blockDevices(lsblkJson);
    if (!devices)
        return std::nullopt;
    // By the device path the mount names; else by device number, which a FUSE mount of a block device also
    // carries. Major 0 is an anonymous device (btrfs, overlay, tmpfs), never a block device's number.
    const bool byNumber = !majorMinor.isEmpty() && !majorMinor.startsWith(QLatin1String("0:"));
    const auto found = findDevice(*devices, [&](const QJsonObject &device) {
        if (source && source->startsWith(u'/') && device.value(QLatin1String("path")).toString() == *source)
            return true;
        return byNumber && device.value(QLatin1String("maj:min")).toString() == majorMinor;
    });
    if (!found || !hasName(*found))
        return std::nullopt;
    DiskFacts facts = factsOf(*found);
    facts.mountPoint = target;
    return facts;
}

bool DiskFacts::isDeviceless(const QByteArray &findmntJson)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(findmntJson, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonArray filesystems = document.object().value(QLatin1String("filesystems")).toArray();
    if (filesystems.isEmpty())
        return false;
    const QJsonObject mount = filesystems.first().toObject();
    const auto source = text(mount, QLatin1String("source"));
    const QString majorMinor = mount.value(QLatin1String("maj:min")).toString();
    // A FUSE mount of a card names its device as the source, and a block device's number is never major 0.
    return source && !source->startsWith(u'/') && majorMinor.startsWith(QLatin1String("0:"));
}

bool DiskFacts::onNoBlockDevice(const CommandRunner &runner, const QString &path)
{
    if (!path.startsWith(u'/'))
        return false;
    const CommandRun mount = runner.run(findmntProgram, findmntArguments(path));
    return mount.result && mount.result->status == 0 && isDeviceless(mount.result->output);
}

std::optional<DiskFacts> DiskFacts::read(const CommandRunner &runner, const QString &target)
{
    if (target.isEmpty())
        return std::nullopt;
    const auto succeeded = [](const CommandRun &run) { return run.result && run.result->status == 0; };
    if (!target.startsWith(u'/')) {
        const CommandRun devices = runner.run(lsblkProgram, lsblkArguments());
        return succeeded(devices) ? fromDevice(target, devices.result->output) : std::nullopt;
    }
    const CommandRun mount = runner.run(findmntProgram, findmntArguments(target));
    if (!succeeded(mount))
        return std::nullopt;
    const CommandRun devices = runner.run(lsblkProgram, lsblkArguments());
    if (!succeeded(devices))
        return std::nullopt;
    return fromMount(mount.result->output, devices.result->output);
}
