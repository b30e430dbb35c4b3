/*
 * Checks how VolumeFacts turns a mount table entry into a volume's name, UUID and device kind.
 * FakeDevices builds a small tree with a sys and a udev folder, and its roots() are handed to
 * VolumeFacts::read so that lookups land there. mountOf makes the entry, whose source names one of
 * the fake devices, or none of them. Facts such as isRemovable are optional, so a known false and
 * an unknown value are tested differently. The last test needs no devices and feeds
 * decodeUdevEscapes directly.
 */
#include "platform/VolumeFacts.h"

#include "support/TestTree.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// A small sysfs and udev database: a USB stick's partition, a loop device, an SD card in a built-in reader and an
// internal SATA disk.
class FakeDevices
{
public:
    // Each disk gets a removable flag of 0, so the true that the tests expect for the loop device
    // and the SD card has to come from something other than that flag.
    FakeDevices()
    {
        addDisk(QStringLiteral("devices/pci0000:00/usb1/1-1/host6/block/sdb"), QStringLiteral("sdb1"), "8:17", "0",
                "E:ID_BUS=usb\nE:ID_FS_LABEL=My_Card\nE:ID_FS_LABEL_ENC=My\\x20Card\nE:ID_FS_UUID=1A2B-3C4D\n");
        addDisk(QStringLiteral("devices/virtual/block/loop3"), QString(), "7:3", "0",
                "E:ID_FS_LABEL=IMAGE\nE:ID_FS_LABEL_ENC=IMAGE\nE:ID_FS_UUID=6B1F-E08E\n");
        // The kernel shows this subfolder for a loop device that has a backing file; of the four
        // devices only loop3 gets it.
        tree.makeFolder(QStringLiteral("sys/devices/virtual/block/loop3/loop"));
        addDisk(QStringLiteral("devices/platform/mmc_host/mmc0/mmc0:0001/block/mmcblk0"), QStringLiteral("mmcblk0p1"),
                "179:1", "0", "E:ID_FS_UUID=0000-0001\n");
        addDisk(QStringLiteral("devices/pci0000:00/ata1/host0/block/sda"), QStringLiteral("sda2"), "8:2", "0",
                "E:ID_BUS=ata\nE:ID_FS_LABEL=Data\nE:ID_FS_LABEL_ENC=Data\n");
    }

    DeviceRoots roots() const { return {tree.path(QStringLiteral("sys")), tree.path(QStringLiteral("udev"))}; }

    TestTree tree;

private:
    // The partition, if there is one, carries dev and the udev record, while removable stays on
    // the whole disk, as in real sysfs. A reader that starts from sdb1 therefore has to go up one
    // folder to find the flag.
    void addDisk(const QString &diskPath, const QString &partition, const char *number, const char *removable,
                 const char *udev)
    {
        const QString disk = QStringLiteral("sys/") + diskPath;
        tree.write(disk + u"/removable", removable);
        QString device = disk;
        if (!partition.isEmpty()) {
            device = disk + u'/' + partition;
            tree.write(device + u"/partition", "1");
        }
        const QString name = device.section(u'/', -1);
        tree.write(device + u"/dev", number);
        // QFile::link creates no parent folders, so both must exist before the links are made.
        tree.makeFolder(QStringLiteral("sys/dev/block"));
        tree.makeFolder(QStringLiteral("sys/class/block"));
        QFile::link(tree.path(device), tree.path(QStringLiteral("sys/dev/block/")) + QString::fromLatin1(number));
        QFile::link(tree.path(device), tree.path(QStringLiteral("sys/class/block/")) + name);
        // udev names a block device's record b plus its number, such as b8:17 for sdb1.
        tree.write(QStringLiteral("udev/b") + QString::fromLatin1(number), udev);
    }
};

MountEntry mountOf(const char *source, const char *type = "fuseblk", const char *point = "/media/u/X")
{
    MountEntry entry;
    entry.mountPoint = QString::fromUtf8(point);
    entry.source = QString::fromUtf8(source);
    entry.fsType = QString::fromUtf8(type);
    return entry;
}

} // namespace

TEST(VolumeFacts, ReadsLabelUuidAndDeviceKindFromUdevAndSysfs)
{
    FakeDevices devices;
    // The mount source names the device; FUSE mounts carry no usable device number of their own.
    const VolumeFacts usb = VolumeFacts::read(mountOf("/dev/sdb1"), devices.roots());
    // ID_FS_LABEL holds My_Card with the space replaced; only the encoded label, My\x20Card, can
    // give the real name back.
    EXPECT_EQ(usb.name, QStringLiteral("My Card"));
    EXPECT_EQ(usb.uuid, QStringLiteral("1A2B-3C4D"));
    EXPECT_EQ(usb.isRemovable, false);
    EXPECT_EQ(usb.isEjectable, true);
    EXPECT_EQ(usb.isInternal, false);
    EXPECT_EQ(usb.isLocal, true);
    EXPECT_EQ(usb.isRootFileSystem, false);
    EXPECT_FALSE(usb.isDiskImage);

    const VolumeFacts loop = VolumeFacts::read(mountOf("/dev/loop3"), devices.roots());
    EXPECT_EQ(loop.name, QStringLiteral("IMAGE"));
    EXPECT_TRUE(loop.isDiskImage);
    EXPECT_EQ(loop.isRemovable, true);
    EXPECT_EQ(loop.isEjectable, true);

    const VolumeFacts sd = VolumeFacts::read(mountOf("/dev/mmcblk0p1", "exfat"), devices.roots());
    // The card's udev record has no label, and the name stays unset instead of falling back to the
    // device name.
    EXPECT_FALSE(sd.name.has_value());
    EXPECT_EQ(sd.uuid, QStringLiteral("0000-0001"));
    EXPECT_EQ(sd.isRemovable, true);
    EXPECT_EQ(sd.isInternal, false);

    const VolumeFacts sata = VolumeFacts::read(mountOf("/dev/sda2", "ext4"), devices.roots());
    EXPECT_EQ(sata.name, QStringLiteral("Data"));
    EXPECT_EQ(sata.isRemovable, false);
    EXPECT_EQ(sata.isEjectable, false);
    EXPECT_EQ(sata.isInternal, true);
}

TEST(VolumeFacts, MountsWithoutABlockDeviceReportOnlyWhatTheTableSays)
{
    FakeDevices devices;
    const VolumeFacts nfs = VolumeFacts::read(mountOf("server:/export", "nfs4"), devices.roots());
    EXPECT_EQ(nfs.isLocal, false);
    EXPECT_FALSE(nfs.isRemovable.has_value());
    EXPECT_FALSE(nfs.isInternal.has_value());
    EXPECT_FALSE(nfs.name.has_value());

    // No fake device has this name, so the answer can only come from the mount point, which is the
    // root folder.
    const VolumeFacts root = VolumeFacts::read(mountOf("/dev/nonexistent", "ext4", "/"), devices.roots());
    EXPECT_EQ(root.isRootFileSystem, true);
    EXPECT_FALSE(root.isEjectable.has_value());

    EXPECT_FALSE(VolumeFacts::read(QStringLiteral("/media/u/none"), {mountOf("/dev/sdb1")}, devices.roots()));
}

TEST(VolumeFacts, UdevEscapesAreDecodedAsUtf8)
{
    // The bytes c3 and a9 form one UTF-8 character, so they have to be joined before decoding. In
    // the next check zz is no hex number and the text stays as it was.
    EXPECT_EQ(VolumeFacts::decodeUdevEscapes(QStringLiteral("Caf\\xc3\\xa9\\x20A")), QStringLiteral("Café A"));
    EXPECT_EQ(VolumeFacts::decodeUdevEscapes(QStringLiteral("a\\xzz")), QStringLiteral("a\\xzz"));
}
