/*
 * Gives DiskFacts the JSON that findmnt and lsblk would print and checks which disk it finds and
 * how it describes it. fromMount takes a mount's answer, looks up its device in the lsblk tree by
 * source path or device number, and combines the partition with its whole disk; fromDevice starts
 * from a kernel name instead. The tests of read use a fake runner that records the commands and
 * can make them fail. Input that is unreadable or matches no device must give no facts.
 */
#include "platform/DiskFacts.h"

#include "FakeDisks.h"

#include <gtest/gtest.h>

namespace {

// As lsblk 2.38 prints the tree of a machine with its system disk, a card reader and a card image whose exFAT
// partition is mounted through FUSE.
const QByteArray machine = R"({
   "blockdevices": [
      {"kname":"loop1", "path":"/dev/loop1", "maj:min":"7:1", "type":"loop", "mountpoint":null, "label":null,
       "fstype":null, "fsver":null, "rm":false, "hotplug":false, "tran":null,
       "children": [
          {"kname":"loop1p1", "pkname":"loop1", "path":"/dev/loop1p1", "maj:min":"259:0", "type":"part",
           "mountpoint":"/media/root/PROBE", "label":"PROBE", "fstype":"exfat", "fsver":"1.0", "rm":false,
           "hotplug":false, "tran":null}
       ]
      },
      {"kname":"sda", "path":"/dev/sda", "maj:min":"8:0", "type":"disk", "mountpoint":null, "label":null,
       "fstype":null, "fsver":null, "rm":"0", "hotplug":"0", "tran":"sata",
       "children": [
          {"kname":"sda1", "pkname":"sda", "path":"/dev/sda1", "maj:min":"8:1", "type":"part", "mountpoint":"/boot/efi",
           "label":null, "fstype":"vfat", "fsver":"FAT32", "rm":"0", "hotplug":"0", "tran":null},
          {"kname":"sda2", "pkname":"sda", "path":"/dev/sda2", "maj:min":"8:2", "type":"part", "mountpoint":"/",
           "label":"root", "fstype":"btrfs", "fsver":null, "rm":"0", "hotplug":"0", "tran":null}
       ]
      },
      {"kname":"sdb", "path":"/dev/sdb", "maj:min":"8:16", "type":"disk", "mountpoint":null, "label":null,
       "fstype":null, "fsver":null, "rm":true, "hotplug":true, "tran":"usb",
       "children": [
          {"kname":"sdb1", "pkname":"sdb", "path":"/dev/sdb1", "maj:min":"8:17", "type":"part", "mountpoint":"/media/u/EOS",
           "label":"EOS", "fstype":"vfat", "fsver":"FAT16", "rm":true, "hotplug":true, "tran":null}
       ]
      },
      {"kname":"loop2", "path":"/dev/loop2", "maj:min":"7:2", "type":"loop", "mountpoint":null, "label":null,
       "fstype":null, "fsver":null, "rm":false, "hotplug":false, "tran":null},
      {"kname":"loop2p1", "pkname":"loop2", "path":"/dev/loop2p1", "maj:min":"259:1", "type":"part",
       "mountpoint":"/media/root/FLAT", "label":"FLAT", "fstype":"exfat", "fsver":"1.0", "rm":false,
       "hotplug":false, "tran":null},
      {"kname":"sdc", "path":"/dev/sdc", "maj:min":"8:32", "type":"disk", "mountpoint":null, "label":null,
       "fstype":null, "fsver":null, "rm":false, "hotplug":true, "tran":"usb",
       "children": [
          {"kname":"sdc1", "pkname":"sdc", "path":"/dev/sdc1", "maj:min":"8:33", "type":"part", "mountpoint":"/media/u/Drive",
           "label":"Drive", "fstype":"ntfs", "fsver":null, "rm":false, "hotplug":true, "tran":null}
       ]
      }
   ]
})";

// Builds a findmnt answer with a single file system. The arguments are pasted in without escaping,
// so they must not contain quotes or backslashes.
QByteArray mount(const char *target, const char *source, const char *majorMinor)
{
    return QByteArray(R"({"filesystems": [{"target": ")") + target + R"(", "source": ")" + source
           + R"(", "maj:min": ")" + majorMinor + R"("}]})";
}

} // namespace

// In the tree both loop1 and loop1p1 have rm and hotplug false and no transport, so the removable
// flags expected here cannot come from those fields.
TEST(DiskFacts, ACardImagePartitionMountedThroughFuseIsRemovableMedia)
{
    const auto facts = DiskFacts::fromMount(mount("/media/root/PROBE", "/dev/loop1p1", "259:0"), machine);
    ASSERT_TRUE(facts);
    // The whole struct is compared, so a field that is not set here must still have its default
    // value in the result.
    DiskFacts expected;
    expected.deviceIdentifier = QStringLiteral("loop1p1");
    expected.parentWholeDisk = QStringLiteral("loop1");
    expected.mountPoint = QStringLiteral("/media/root/PROBE");
    expected.volumeName = QStringLiteral("PROBE");
    expected.filesystemType = QStringLiteral("exfat");
    expected.filesystemName = QStringLiteral("exFAT");
    expected.isRemovable = expected.isEjectable = expected.isRemovableOrExternal = true;
    EXPECT_EQ(*facts, expected);
}

// The disks differ in what they report: sdb has rm and hotplug set, sdc only hotplug, and sda
// neither. That makes sdc ejectable and external but not removable. For sda the flags arrive as
// the string "0" instead of a boolean and must still count as false.
TEST(DiskFacts, FlagsComeFromThePartitionAndItsWholeDisk)
{
    struct Case
    {
        const char *target;
        const char *source;
        const char *device;
        const char *wholeDisk;
        // For vfat the expected name follows the version, FAT16 or FAT32, and not the type.
        const char *fileSystemName;
        bool removable, ejectable, external, internal;
    };
    const Case cases[] = {
        {"/media/u/EOS", "/dev/sdb1", "sdb1", "sdb", "FAT16", true, true, true, false},
        // A partition that lsblk lists beside its loop device rather than below it.
        {"/media/root/FLAT", "/dev/loop2p1", "loop2p1", "loop2", "exFAT", true, true, true, false},
        {"/media/u/Drive", "/dev/sdc1", "sdc1", "sdc", "NTFS", false, true, true, false},
        {"/boot/efi", "/dev/sda1", "sda1", "sda", "FAT32", false, false, false, true},
        // A btrfs mount carries an anonymous device number: the source path finds it.
        {"/", "/dev/sda2", "sda2", "sda", "Btrfs", false, false, false, true},
    };
    for (const Case &c : cases) {
        // No device in the tree has the number 0:35, so each of these mounts can be found by its
        // source path only.
        const auto facts = DiskFacts::fromMount(mount(c.target, c.source, "0:35"), machine);
        ASSERT_TRUE(facts) << c.target;
        EXPECT_EQ(facts->deviceIdentifier, QString::fromUtf8(c.device));
        EXPECT_EQ(facts->parentWholeDisk, QString::fromUtf8(c.wholeDisk));
        EXPECT_EQ(facts->mountPoint, QString::fromUtf8(c.target));
        EXPECT_EQ(facts->filesystemName, QString::fromUtf8(c.fileSystemName));
        EXPECT_EQ(facts->isRemovable, c.removable) << c.target;
        EXPECT_EQ(facts->isEjectable, c.ejectable) << c.target;
        EXPECT_EQ(facts->isRemovableOrExternal, c.external) << c.target;
        EXPECT_EQ(facts->isInternal, c.internal) << c.target;
        EXPECT_FALSE(facts->isOSInternal);
    }
}

TEST(DiskFacts, AMountIsFoundByDeviceNumberWhenItsSourceIsNotADevicePath)
{
    // The source is a plain name and matches no path, while 8:17 is the number of sdb1.
    const auto facts = DiskFacts::fromMount(mount("/media/u/EOS", "EOS", "8:17"), machine);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->deviceIdentifier, QStringLiteral("sdb1"));
}

TEST(DiskFacts, AFileSystemWithoutLabelHasAnEmptyName)
{
    const auto facts = DiskFacts::fromMount(mount("/boot/efi", "/dev/sda1", "8:1"), machine);
    ASSERT_TRUE(facts);
    // The name is optional, and this comparison passes only if it holds a value. A mounted file
    // system without a label has an empty name, not a missing one.
    EXPECT_EQ(facts->volumeName, QString());
    // A whole disk without a file system of its own has neither name nor type, and it counts as
    // its own parent.
    const auto disk = DiskFacts::fromDevice(QStringLiteral("sdb"), machine);
    ASSERT_TRUE(disk);
    EXPECT_FALSE(disk->volumeName);
    EXPECT_FALSE(disk->filesystemType);
    EXPECT_EQ(disk->parentWholeDisk, QStringLiteral("sdb"));
}

TEST(DiskFacts, ADeviceIsFoundByItsKernelNameWithItsOwnMountPoint)
{
    const auto facts = DiskFacts::fromDevice(QStringLiteral("sdb1"), machine);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->mountPoint, QStringLiteral("/media/u/EOS"));
    EXPECT_EQ(facts->volumeName, QStringLiteral("EOS"));
    // An unknown name and an empty one both have to end without facts instead of falling back to
    // some other device.
    EXPECT_FALSE(DiskFacts::fromDevice(QStringLiteral("sdz9"), machine));
    EXPECT_FALSE(DiskFacts::fromDevice(QString(), machine));
}

TEST(DiskFacts, UnreadableOrDevicelessAnswersGiveNoFacts)
{
    // An overlay or tmpfs root has no block device behind it.
    EXPECT_FALSE(DiskFacts::fromMount(mount("/", "overlay", "0:52"), machine));
    // Neither the path nor the number occurs in the tree, as when the device has gone between the
    // two commands.
    EXPECT_FALSE(DiskFacts::fromMount(mount("/media/u/X", "/dev/sdz1", "8:99"), machine));
    EXPECT_FALSE(DiskFacts::fromMount(R"({"filesystems": []})", machine));
    EXPECT_FALSE(DiskFacts::fromMount("not json", machine));
    // The mount is a good one here, so the refusal has to come from the tree: first an array where
    // an object belongs, then a number where the device list belongs.
    EXPECT_FALSE(DiskFacts::fromMount(mount("/media/u/EOS", "/dev/sdb1", "8:17"), "[]"));
    EXPECT_FALSE(DiskFacts::fromMount(mount("/media/u/EOS", "/dev/sdb1", "8:17"), R"({"blockdevices": 3})"));
    // A kname that is a number must be passed over like a device that does not match.
    EXPECT_FALSE(DiskFacts::fromDevice(QStringLiteral("sdb1"), R"({"blockdevices": [{"kname": 7}]})"));
}

TEST(DiskFacts, ReadAsksFindmntForPathsAndLsblkForDevices)
{
    FakeDiskRunner runner;
    standardMachine(&runner);
    // The path lies below the mount point, and the facts must name the mount point, not the folder
    // that was asked about.
    const auto card = DiskFacts::read(runner, QStringLiteral("/media/u/CARD/DCIM"));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->deviceIdentifier, QStringLiteral("sdb1"));
    EXPECT_EQ(card->mountPoint, QStringLiteral("/media/u/CARD"));
    const QString findmnt = DiskFacts::findmntProgram + u' '
                            + DiskFacts::findmntArguments(QStringLiteral("/media/u/CARD/DCIM")).join(u' ');
    const QString lsblk = DiskFacts::lsblkProgram + u' ' + DiskFacts::lsblkArguments().join(u' ');
    // The order is fixed: findmnt first, to learn which device the path is on, then lsblk to
    // describe it.
    EXPECT_EQ(runner.calls(), (QStringList{findmnt, lsblk}));

    const auto byDevice = DiskFacts::read(runner, QStringLiteral("sdb1"));
    ASSERT_TRUE(byDevice);
    EXPECT_EQ(byDevice->mountPoint, QStringLiteral("/media/u/CARD"));
    // A device name needs no findmnt, so the second read adds one call to the two before it.
    EXPECT_EQ(runner.calls().size(), 3);
}

TEST(DiskFacts, ReadGivesNoFactsWhenACommandFails)
{
    FakeDiskRunner runner;
    standardMachine(&runner);
    // Both ways of asking need lsblk, so a path and a device name fail alike.
    runner.lsblkFails = true;
    EXPECT_FALSE(DiskFacts::read(runner, QStringLiteral("/media/u/CARD")));
    EXPECT_FALSE(DiskFacts::read(runner, QStringLiteral("sdb1")));
    // lsblk works again from here on, so the next failure is down to findmnt alone.
    runner.lsblkFails = false;
    runner.findmntFails = true;
    EXPECT_FALSE(DiskFacts::read(runner, QStringLiteral("/media/u/CARD")));
    EXPECT_FALSE(DiskFacts::read(runner, QString()));
}

// Only a mount with neither a device path for its source nor a block device's number is on no disk at all.
TEST(DiskFacts, OnlyAMountWithoutAnyDeviceIsDeviceless)
{
    // Both signs must be missing for a mount to count as deviceless. /dev/sda2 with 0:35 still has
    // a device path, and EOS with 8:17 still has a block device's number. An empty or unreadable
    // answer expects false, because it says nothing about the mount.
    const std::pair<QByteArray, bool> cases[] = {
        {mount("/tmp/shoots", "tmpfs", "0:40"), true},
        {mount("/mnt/nas", "nas:/export/footage", "0:52"), true},
        {mount("/", "overlay", "0:52"), true},
        {mount("/", "/dev/sda2", "0:35"), false},          // btrfs: an anonymous number, a device source
        {mount("/media/u/EOS", "/dev/sdb1", "0:61"), false}, // a card through FUSE
        {mount("/media/u/EOS", "EOS", "8:17"), false},
        {R"({"filesystems": []})", false},
        {"not json", false},
    };
    for (const auto &[json, deviceless] : cases)
        EXPECT_EQ(DiskFacts::isDeviceless(json), deviceless) << json.toStdString();
}
