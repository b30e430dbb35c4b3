/*
 * Checks the parsing of mountinfo text and of udev's device records on prepared input, and the
 * lookup of a path's mount in the live table of the machine running the test. Unreadable mountinfo
 * lines are skipped rather than failing the whole parse, and a lookup that finds nothing gives an
 * empty result.
 */
#include "platform/MountTable.h"
#include "platform/UdevDatabase.h"

#include "support/TestTree.h"

#include <gtest/gtest.h>

TEST(MountTable, ParsesLinesWithOptionalFieldsAndEscapes)
{
    // The optional fields before the lone dash vary in number, here one, none and two, so the file
    // system type has to be found from the dash and not at a fixed column.
    const QByteArray text =
        "27 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw,discard\n"
        "45 27 7:0 / /media/root/MY\\040CARD ro,nosuid,nodev,relatime - fuseblk /dev/loop0 ro,allow_other\n"
        "garbage line\n"
        "46 27 0:50 /sub /mnt/tab\\011and\\134slash rw master:3 propagate_from:2 - tmpfs none rw,size=8192k\n";
    const QList<MountEntry> entries = MountTable::parse(text);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].mountPoint, QStringLiteral("/"));
    EXPECT_EQ(entries[0].fsType, QStringLiteral("ext4"));
    EXPECT_EQ(entries[0].major, 254u);
    EXPECT_EQ(entries[1].mountPoint, QStringLiteral("/media/root/MY CARD"));
    EXPECT_EQ(entries[1].mountOptions, QStringLiteral("ro,nosuid,nodev,relatime"));
    EXPECT_EQ(entries[1].fsType, QStringLiteral("fuseblk"));
    EXPECT_EQ(entries[1].source, QStringLiteral("/dev/loop0"));
    EXPECT_EQ(entries[1].major, 7u);
    EXPECT_EQ(entries[1].minor, 0u);
    EXPECT_EQ(entries[2].root, QStringLiteral("/sub"));
    EXPECT_EQ(entries[2].mountPoint, QStringLiteral("/mnt/tab\tand\\slash"));
    EXPECT_EQ(entries[2].fsType, QStringLiteral("tmpfs"));
    EXPECT_EQ(entries[2].superOptions, QStringLiteral("rw,size=8192k"));
}

TEST(MountTable, DecodesOnlyCompleteOctalEscapes)
{
    EXPECT_EQ(MountTable::decodeEscapes("a\\040b"), QStringLiteral("a b"));
    // An escape needs three octal digits: this one has only two, and the next has a 9, so both
    // keep their backslash.
    EXPECT_EQ(MountTable::decodeEscapes("a\\04"), QStringLiteral("a\\04"));
    EXPECT_EQ(MountTable::decodeEscapes("a\\09x"), QStringLiteral("a\\09x"));
    // Each escape stands for one byte. \303\251 gives C3 A9, which is é in UTF-8 only as a pair,
    // so the bytes must be joined before they are converted to text.
    EXPECT_EQ(MountTable::decodeEscapes("caf\\303\\251"), QStringLiteral("caf\u00E9"));
}

TEST(MountTable, FindsTheMountOfAPathInTheLiveTable)
{
    TestTree tree;
    const QString file = tree.write(QStringLiteral("a/b.txt"), "x");
    const auto entry = MountTable::entryFor(file);
    ASSERT_TRUE(entry.has_value());
    // The real mount point differs between machines, so the test asks only that it is a prefix of
    // the path.
    EXPECT_TRUE(file.startsWith(entry->mountPoint)) << entry->mountPoint.toStdString();
    EXPECT_FALSE(entry->fsType.isEmpty());
    EXPECT_FALSE(MountTable::entryFor(tree.path(QStringLiteral("absent/file"))).has_value());
}

TEST(UdevDatabase, ReadsPropertiesOfARecordedDevice)
{
    TestTree tree;
    // The record is named after the device numbers, b7:3 for 7 and 3. Only the E: lines become
    // properties, and they split at the first equals sign, so the label is A=B.
    tree.write(QStringLiteral("b7:3"), "S:disk/by-label/CARD\nE:ID_FS_TYPE=exfat\nE:ID_FS_LABEL=A=B\nI:123\n");
    const auto properties = UdevDatabase::blockProperties(7, 3, tree.root());
    EXPECT_EQ(properties.value(QStringLiteral("ID_FS_TYPE")), QStringLiteral("exfat"));
    EXPECT_EQ(properties.value(QStringLiteral("ID_FS_LABEL")), QStringLiteral("A=B"));
    EXPECT_EQ(properties.size(), 2);
    EXPECT_TRUE(UdevDatabase::blockProperties(7, 4, tree.root()).isEmpty());
    EXPECT_TRUE(UdevDatabase::blockProperties(tree.path(QStringLiteral("b7:3")), tree.root()).isEmpty())
        << "a regular file is not a block device";
}
