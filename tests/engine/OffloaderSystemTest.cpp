#include "engine/Offloader.h"

#include "OffloadFixture.h"
#include "scanning/CopyJournal.h"
#include "support/CardImage.h"
#include "support/ReferenceDigest.h"
#include "support/TestTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/mount.h>
#include <unistd.h>

using namespace OffloadFixture;

namespace {

QList<PlannedFile> planOf(TestTree &card, const QString &folder, int count)
{
    QList<PlannedFile> plan;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("C%1.MP4").arg(i, 4, 10, QLatin1Char('0'));
        card.writeRandom(name, i % 3 == 1 ? 9 * 1024 * 1024 + i : 200000 + i, quint32(i + 1));
        plan.append(planned(clipAt(card.root(), name), folder, name));
    }
    return plan;
}

// A memory file system mounted on a folder of the system disk, as a drive is mounted on its mount point.
class MountedDrive
{
public:
    explicit MountedDrive(const QString &mountPoint) : m_mountPoint(QFile::encodeName(mountPoint))
    {
        m_mounted = ::mount("orvel-test", m_mountPoint.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64m") == 0;
    }
    ~MountedDrive() { pull(); }
    bool mounted() const { return m_mounted; }
    // Pulled as a drive is: lazily, whatever still has it open keeps it until it lets go.
    void pull()
    {
        if (std::exchange(m_mounted, false))
            ::umount2(m_mountPoint.constData(), MNT_DETACH);
    }

private:
    QByteArray m_mountPoint;
    bool m_mounted = false;
};

} // namespace

// A destination drive pulled mid-offload: its mount point's folder is on the system disk again, and the offload must
// neither recreate the copy's folders there nor go on "verifying" copies there.
TEST(OffloaderSystem, ADriveUnmountedMidOffloadGetsNothingMoreAndTheMountPointStaysEmpty)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a file system needs root";
    TestTree card;
    TestTree system;
    const QString mountPoint = system.makeFolder(QStringLiteral("media/SSD"));
    MountedDrive drive(mountPoint);
    ASSERT_TRUE(drive.mounted());
    const QList<PlannedFile> plan = planOf(card, QStringLiteral("2025/MP4"), 6);

    QList<LedgerEntry> entries;
    const OffloadSummary summary = Offloader::run(
        OffloadJob{OffloadFixture::card(card.root()), plan, mountPoint, 0},
        [&](const OffloadProgress &p) {
            if (p.filesDone == 1 && p.currentID == plan[0].id())
                drive.pull();
        },
        [&](const LedgerEntry &entry) {
            EXPECT_EQ(entry.sha256, referenceDigest(entry.destinationPath)) << "recorded while the drive was there";
            entries.append(entry);
        });

    QStringList failures{QStringLiteral("C0001.MP4: The destination SSD is no longer available, so the offload "
                                        "stopped.")};
    for (int i = 2; i < 6; ++i)
        failures.append(QStringLiteral("C%1.MP4: Not copied to SSD, because the offload stopped before it.")
                            .arg(i, 4, 10, QLatin1Char('0')));
    EXPECT_EQ(summary, (OffloadSummary{1, 0, 5, false, failures}))
        << "the files after the pulled drive are counted and named as not copied";
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].destinationPath, mountPoint + QStringLiteral("/2025/MP4/C0000.MP4"));
    EXPECT_EQ(QDir(mountPoint).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList())
        << "nothing was made on the system disk under the mount point";
}

// exFAT through FUSE has neither direct I/O nor an exclusive rename: the offload reads back through dropped pages and
// takes final names by the empty claim, after the journal noted them, and leaves no claim or partial file behind.
TEST(OffloaderSystem, OffloadsOntoExfatThroughFuse)
{
    ORVEL_REQUIRE_REAL_CARDS();
    QString error;
    const auto drive = CardImage::create(96, QStringLiteral("OFFLOADDEST"), &error);
    ASSERT_TRUE(drive) << qPrintable(error);
    TestTree card;
    TestTree support;
    const QList<PlannedFile> plan = planOf(card, QStringLiteral("Day 1/MP4"), 7);
    drive->write(QStringLiteral("Day 1/MP4/C0002.MP4"), "already there, in the way of the third file");
    CopyJournal journal(support.path(QStringLiteral("journal.json")));

    QList<LedgerEntry> entries;
    const OffloadSummary summary = Offloader::run(
        OffloadJob{OffloadFixture::card(card.root()), plan, drive->mountPoint(), 0}, {},
        [&](const LedgerEntry &entry) { entries.append(entry); }, {}, &journal);
    EXPECT_EQ(summary, (OffloadSummary{7, 0, 0, false, {}}));
    ASSERT_EQ(entries.size(), 7);
    QStringList expected{QStringLiteral("Day 1/MP4/C0002.MP4")};
    for (int i = 0; i < plan.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].sha256, referenceDigest(plan[i].clip.url));
        EXPECT_EQ(entries[i].sha256, referenceDigest(entries[i].destinationPath));
        expected.append(QDir(drive->mountPoint()).relativeFilePath(entries[i].destinationPath));
    }
    EXPECT_EQ(entries[2].destinationPath, drive->path(QStringLiteral("Day 1/MP4/C0002_2.MP4")));
    expected.sort();
    EXPECT_EQ(filesBelow(drive->mountPoint()), expected);
}
