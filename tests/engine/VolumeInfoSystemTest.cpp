/*
 * Checks the volume queries against real mounts whose size and access mode are known beforehand: a
 * tmpfs of a fixed size, and an exFAT card image. Each test first measures the volume while it is
 * writable, then brings the same volume back read-only and compares the message a user would see.
 * The mounts need privileges or tools that a machine may lack, so the tmpfs test skips itself
 * without root and the card test starts with its own requirement check.
 */
#include "engine/VolumeInfo.h"

#include "support/CardImage.h"
#include "support/TestTree.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <unistd.h>

namespace {

// True needs a process that ended within the hang limit, by itself rather than by a crash, and
// with exit code 0. A program that cannot be started also yields false, because waitForFinished
// then fails.
bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(HangLimit::msecs) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// A small tmpfs of its own, so that free and total space are known exactly.
class SmallTmpfs
{
public:
    explicit SmallTmpfs(qint64 mebibytes)
    {
        m_mounted = run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                  QStringLiteral("size=%1m").arg(mebibytes),
                                                  QStringLiteral("orvel-volinfo"), m_tree.root()});
    }
    // The destructor body runs before m_tree is destroyed, so the tmpfs is detached while its
    // mount point still exists. Nothing is unmounted if the mount failed.
    ~SmallTmpfs()
    {
        if (m_mounted)
            run(QStringLiteral("umount"), {m_tree.root()});
    }
    bool mounted() const { return m_mounted; }
    QString root() const { return m_tree.root(); }
    bool remountReadOnly() const
    {
        return run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), m_tree.root()});
    }

private:
    TestTree m_tree;
    bool m_mounted = false;
};

} // namespace

TEST(VolumeInfoSystem, FreeTotalAndReadOnlyOnASmallTmpfs)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";
    SmallTmpfs volume(8);
    ASSERT_TRUE(volume.mounted());
    // Matches size=8m: 8 * 1024 * 1024 = 8388608 bytes.
    const qint64 total = 8 * 1024 * 1024;

    const auto empty = VolumeInfo::statfsInfo(volume.root());
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->totalBytes, total);
    EXPECT_EQ(empty->availableBytes, total);
    EXPECT_EQ(empty->fsType, QStringLiteral("tmpfs"));
    EXPECT_FALSE(empty->isReadOnly);
    EXPECT_EQ(VolumeInfo::totalBytes(volume.root()), total);
    EXPECT_EQ(VolumeInfo::readOnlyReason(volume.root()), std::nullopt);

    QFile file(volume.root() + QStringLiteral("/one-mebibyte"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(QByteArray(1024 * 1024, 'x')), 1024 * 1024);
    // Closing flushes the buffered bytes, so the free space below counts them. It also matters for
    // the later remount, since Linux refuses to make a file system read-only while a file on it is
    // open for writing.
    file.close();
    // 8388608 - 1048576 leaves 7340032 bytes.
    EXPECT_EQ(VolumeInfo::availableBytes(volume.root()), total - 1024 * 1024);
    EXPECT_EQ(VolumeInfo::availableBytes(file.fileName()), total - 1024 * 1024) << "a file answers for its volume";

    ASSERT_TRUE(volume.remountReadOnly());
    EXPECT_EQ(VolumeInfo::readOnlyReason(volume.root()),
              QStringLiteral("This drive is read-only (tmpfs), so Orvel can\u2019t write to it \u2014 choose another"));
}

TEST(VolumeInfoSystem, ReadOnlyExfatCardNamesItsFormat)
{
    ORVEL_REQUIRE_REAL_CARDS();
    QString error;
    auto card = CardImage::create(32, QStringLiteral("OFFVOLRO"), &error);
    ASSERT_TRUE(card) << error.toStdString();

    const auto writable = VolumeInfo::statfsInfo(card->mountPoint());
    ASSERT_TRUE(writable.has_value());
    // exfat-fuse mounts as "fuseblk": the type comes from the block device.
    EXPECT_EQ(writable->fsType, QStringLiteral("exfat"));
    EXPECT_FALSE(writable->isReadOnly);
    EXPECT_EQ(writable->totalBytes % 512, 0);
    // The exact size depends on what the format keeps for itself, so a range is checked: above
    // 31457280 bytes and at most the image's 33554432.
    EXPECT_GT(writable->totalBytes, 30 * 1024 * 1024);
    EXPECT_LE(writable->totalBytes, 32 * 1024 * 1024);
    EXPECT_EQ(VolumeInfo::readOnlyReason(card->mountPoint()), std::nullopt);

    // The image is mounted afresh with the ro option, so the same file system goes from no reason
    // to a read-only reason.
    ASSERT_TRUE(card->unmount(&error)) << error.toStdString();
    ASSERT_TRUE(card->mount(&error, QStringLiteral("ro"))) << error.toStdString();
    EXPECT_EQ(VolumeInfo::readOnlyReason(card->mountPoint()),
              QStringLiteral("This drive is read-only (exFAT), so Orvel can\u2019t write to it \u2014 choose another"));
}
