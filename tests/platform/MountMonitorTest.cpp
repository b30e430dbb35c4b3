/*
 * Gives MountMonitor a mountinfo file written by the test, then rewrites that file and calls
 * reread, so each change is seen at a known moment. The mounted and unmounted signals carry the
 * difference between the previous read and the new one. Both tests turn on what counts as the same
 * mount: a new ID on the same path is another mount, and so is an old ID with another device and
 * path, while changed options are not.
 */
#include "platform/MountMonitor.h"

#include "support/TestTree.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

// Five mounts and one line that is skipped. IDs 88 and 90 share a mount point, so the path alone
// can't tell mounts apart. In the file, \040 is a space and \134 a backslash.
const QByteArray sampleTable =
    "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
    "27 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
    "garbage line\n"
    "88 27 0:52 / /media/root/My\\040Card\\134x rw,nosuid,nodev,relatime shared:5 master:2 - fuseblk /dev/loop0 "
    "rw,user_id=0\n"
    "89 27 0:53 / /media/root/Caf\\303\\251 rw - nfs4 server:/export rw\n"
    "90 27 8:17 / /media/root/My\\040Card\\134x rw - vfat /dev/sdb1 rw\n";

} // namespace

TEST(MountMonitor, ReportsTheDifferenceBetweenReads)
{
    TestTree tree;
    const QString path = tree.write(QStringLiteral("mountinfo"), sampleTable);
    MountMonitor monitor(path);
    monitor.start();
    EXPECT_EQ(monitor.entries().size(), 5);
    // The spies are attached after start, so the mounts of the first read are not among their
    // counts.
    QSignalSpy mounted(&monitor, &MountMonitor::mounted);
    QSignalSpy unmounted(&monitor, &MountMonitor::unmounted);

    QByteArray changed = sampleTable;
    changed.replace("88 27 0:52 /", "91 27 0:54 /"); // the same path mounted again is a new mount
    changed.replace("89 27 0:53 / /media/root/Caf\\303\\251 rw - nfs4 server:/export rw\n", "");
    tree.write(QStringLiteral("mountinfo"), changed);
    monitor.reread();

    // 88 gave way to 91 and 89 is gone, which makes two unmounts, in table order, but only one
    // mount.
    ASSERT_EQ(unmounted.count(), 2);
    EXPECT_EQ(unmounted[0][0].value<MountEntry>().mountId, 88);
    EXPECT_EQ(unmounted[1][0].value<MountEntry>().mountPoint, QStringLiteral("/media/root/Café"));
    ASSERT_EQ(mounted.count(), 1);
    EXPECT_EQ(mounted[0][0].value<MountEntry>().mountId, 91);
}

// Between two reads a card was pulled and another put in, and the kernel gave the new mount the freed ID.
TEST(MountMonitor, AMountIdReusedByAnotherCardIsAnUnmountAndAMount)
{
    TestTree tree;
    const QString path = tree.write(QStringLiteral("mountinfo"), sampleTable);
    MountMonitor monitor(path);
    monitor.start();
    QSignalSpy mounted(&monitor, &MountMonitor::mounted);
    QSignalSpy unmounted(&monitor, &MountMonitor::unmounted);

    QByteArray changed = sampleTable;
    changed.replace("90 27 8:17 / /media/root/My\\040Card\\134x rw - vfat /dev/sdb1 rw\n",
                    "90 27 8:33 / /media/root/OTHER rw - vfat /dev/sdc1 rw\n");
    // Catches a replacement that matched nothing, for instance after an edit to sampleTable; the
    // reread would then have no difference to report.
    ASSERT_NE(changed, sampleTable);
    tree.write(QStringLiteral("mountinfo"), changed);
    monitor.reread();

    ASSERT_EQ(unmounted.count(), 1);
    EXPECT_EQ(unmounted[0][0].value<MountEntry>().source, QStringLiteral("/dev/sdb1"));
    ASSERT_EQ(mounted.count(), 1);
    EXPECT_EQ(mounted[0][0].value<MountEntry>().mountPoint, QStringLiteral("/media/root/OTHER"));

    // Options changed in place (a remount) are the same mount.
    changed.replace("90 27 8:33 / /media/root/OTHER rw -", "90 27 8:33 / /media/root/OTHER ro -");
    tree.write(QStringLiteral("mountinfo"), changed);
    monitor.reread();
    EXPECT_EQ(unmounted.count(), 1);
    EXPECT_EQ(mounted.count(), 1);
}
