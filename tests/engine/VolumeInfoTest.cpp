/*
 * Pins down the rules that turn raw volume facts into a format name, a read-only message and byte
 * counts, mostly with made-up values and no mounting. Two sources feed these rules: the values a
 * volume reports about itself, and the file system statistics, where either may be missing. The
 * tests fix which source wins, and when a zero counts as an answer rather than a gap. One test
 * then reads the volume of a real temporary folder and a path that does not exist.
 */
#include "engine/VolumeInfo.h"

#include "support/TestTree.h"

#include <gtest/gtest.h>

#include <QSysInfo>

namespace {
using OptString = std::optional<QString>;
const OptString none;
OptString text(const char *s) { return QString::fromUtf8(s); }
} // namespace

TEST(VolumeInfo, ReadableFormatNames)
{
    // The rows show the order of the lookup: a known type decides first, whatever its letter case,
    // so msdos gives FAT32 even with the description "anything". For an unknown type a description
    // containing a known name in any case is mapped, as "Windows nTfS volume" is to NTFS.
    // Otherwise a non-empty description is returned as it stands, then the raw type, and with
    // neither there is no name.
    struct Case { OptString type, description, expected; };
    const Case cases[] = {
        {text("ntfs"), none, text("NTFS")},
        {text("NTFS3"), none, text("NTFS")},
        {text("tuxera_ntfs"), none, text("NTFS")},
        {text("exfat"), none, text("exFAT")},
        {text("vfat"), none, text("FAT32")},
        {text("msdos"), text("anything"), text("FAT32")},
        {text("apfs"), none, text("APFS")},
        {text("smbfs"), text("SMB (Network)"), text("SMB (Network)")},
        {text("fuse.x"), text("Windows nTfS volume"), text("NTFS")},
        {text("Ext4"), text(""), text("Ext4")},
        {none, text("ExFAT"), text("ExFAT")},
        {none, none, none},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VolumeInfo::formatName(c.type, c.description), c.expected) << c.type.value_or(QString()).toStdString();
}

TEST(VolumeInfo, ReadOnlyMessages)
{
    EXPECT_EQ(VolumeInfo::readOnlyMessage(none),
              QStringLiteral("This drive is read-only, so Orvel can\u2019t write to it \u2014 choose another"));
    EXPECT_EQ(VolumeInfo::readOnlyMessage(text("exFAT")),
              QStringLiteral("This drive is read-only (exFAT), so Orvel can\u2019t write to it \u2014 choose another"));
    // NTFS has its own wording, which names the running system instead of suggesting another
    // drive. The expected text is built from QSysInfo, so it fits whichever machine runs the test.
    EXPECT_EQ(VolumeInfo::readOnlyMessage(text("NTFS")), QStringLiteral("This drive is read-only (NTFS). ")
                                                             + QSysInfo::prettyProductName()
                                                             + QStringLiteral(" can\u2019t write to it."));
}

TEST(VolumeInfo, ReadOnlyReasonCombinesValuesAndStatistics)
{
    using VolumeInfo::StatfsInfo;
    using VolumeInfo::VolumeValues;
    // The fields are available bytes, total bytes, type and the read-only flag. The 1 and 2 are
    // fillers, since the read-only reason does not depend on sizes.
    const StatfsInfo ntfsReadOnly{1, 2, QStringLiteral("ntfs"), true};
    const StatfsInfo writable{1, 2, QStringLiteral("ext4"), false};
    const StatfsInfo unknownReadOnly{1, 2, QString(), true};

    EXPECT_EQ(VolumeInfo::readOnlyReason({}, ntfsReadOnly), VolumeInfo::readOnlyMessage(text("NTFS")));
    EXPECT_EQ(VolumeInfo::readOnlyReason({}, writable), none);
    EXPECT_EQ(VolumeInfo::readOnlyReason({}, std::nullopt), none);
    // An empty type is treated like a missing one, so the message has no parentheses.
    EXPECT_EQ(VolumeInfo::readOnlyReason({}, unknownReadOnly), VolumeInfo::readOnlyMessage(none));
    // The volume's own value wins over the statistics; the description names a type the table does not know.
    VolumeValues values;
    values.isReadOnly = true;
    values.formatDescription = QStringLiteral("SMB (Network)");
    EXPECT_EQ(VolumeInfo::readOnlyReason(values, writable), VolumeInfo::readOnlyMessage(text("SMB (Network)")));
    // An explicit false is an answer, not a gap: it overrides statistics that say read-only. Only
    // when the value is unset, as in the {} calls above, do the statistics decide.
    values.isReadOnly = false;
    EXPECT_EQ(VolumeInfo::readOnlyReason(values, ntfsReadOnly), none);
}

TEST(VolumeInfo, FreeAndTotalSpaceRules)
{
    using VolumeInfo::StatfsInfo;
    using VolumeInfo::VolumeValues;
    using OptBytes = std::optional<qint64>;
    const auto stats = [](qint64 available, qint64 total) {
        return std::optional<StatfsInfo>(StatfsInfo{available, total, QStringLiteral("ext4"), false});
    };
    struct Case { OptBytes important, available; std::optional<StatfsInfo> stats; OptBytes expected; };
    // A positive figure for important usage wins, then a positive plain figure, then the
    // statistics: 0 and 500 give 500, and 700 beats both 500 and 4096. Zero for available is
    // passed over while the statistics can answer, so 0 with 4096 gives 4096. A zero from the
    // statistics is a real result, whereas a lone zero for important usage gives no value at all.
    const Case freeCases[] = {
        {0, 500, std::nullopt, 500},
        {700, 500, stats(4096, 0), 700},
        {std::nullopt, std::nullopt, stats(0, 10), 0},
        {std::nullopt, 0, stats(4096, 10), 4096},
        {0, std::nullopt, std::nullopt, std::nullopt},
        {std::nullopt, 0, stats(0, 10), 0},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case &c : freeCases) {
        VolumeValues values;
        values.availableForImportantUsage = c.important;
        values.available = c.available;
        EXPECT_EQ(VolumeInfo::availableBytes(values, c.stats), c.expected);
    }

    VolumeValues withTotal;
    withTotal.total = 900;
    EXPECT_EQ(VolumeInfo::totalBytes(withTotal, stats(1, 10)), 900);
    // A reported total of 0 gives way to the statistics (10), but it is still returned when there
    // are none. Only with neither source is the result empty.
    withTotal.total = 0;
    EXPECT_EQ(VolumeInfo::totalBytes(withTotal, stats(1, 10)), 10);
    EXPECT_EQ(VolumeInfo::totalBytes(withTotal, std::nullopt), 0);
    EXPECT_EQ(VolumeInfo::totalBytes({}, stats(1, 0)), 0);
    EXPECT_EQ(VolumeInfo::totalBytes({}, std::nullopt), std::nullopt);
}

TEST(VolumeInfo, ReadsTheVolumeOfARealFolder)
{
    TestTree tree;
    const auto info = VolumeInfo::statfsInfo(tree.root());
    ASSERT_TRUE(info.has_value());
    EXPECT_GT(info->totalBytes, 0);
    // Only relations are checked, because the real sizes differ between machines and change while
    // tests run.
    EXPECT_GE(info->totalBytes, info->availableBytes);
    EXPECT_FALSE(info->fsType.isEmpty());
    EXPECT_FALSE(info->isReadOnly);
    EXPECT_EQ(VolumeInfo::readOnlyReason(tree.root()), std::nullopt);
    EXPECT_EQ(VolumeInfo::totalBytes(tree.root()), info->totalBytes);

    // A path that cannot be examined gives empty results, not zeros. An empty read-only reason
    // therefore does not prove that a folder exists or can be written to.
    const QString absent = tree.path(QStringLiteral("no/such/folder"));
    EXPECT_EQ(VolumeInfo::statfsInfo(absent), std::nullopt);
    EXPECT_EQ(VolumeInfo::availableBytes(absent), std::nullopt);
    EXPECT_EQ(VolumeInfo::totalBytes(absent), std::nullopt);
    EXPECT_EQ(VolumeInfo::readOnlyReason(absent), std::nullopt);
}

TEST(VolumeInfo, MountTypesPassThroughUnlessAFuseBlockMount)
{
    // For types other than fuseblk the source plays no part: a device path and a remote host both
    // leave the type unchanged.
    EXPECT_EQ(VolumeInfo::fileSystemType(QStringLiteral("ext4"), QStringLiteral("/dev/vda")), QStringLiteral("ext4"));
    EXPECT_EQ(VolumeInfo::fileSystemType(QStringLiteral("fuse.sshfs"), QStringLiteral("host:")),
              QStringLiteral("fuse.sshfs"));
    // Without a udev record of the source the subtype, else the mount's own type, is all there is.
    EXPECT_EQ(VolumeInfo::fileSystemType(QStringLiteral("fuseblk.ntfs"), QStringLiteral("/nonexistent")),
              QStringLiteral("ntfs"));
    EXPECT_EQ(VolumeInfo::fileSystemType(QStringLiteral("fuseblk"), QStringLiteral("/nonexistent")),
              QStringLiteral("fuseblk"));
}
