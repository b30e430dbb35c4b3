#include "platform/UDisksClient.h"

#include "support/CardImage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <filesystem>
#include <memory>
#include <stop_token>

namespace {

bool mountInfoLists(const QString &mountPoint)
{
    QFile mountInfo(QStringLiteral("/proc/self/mountinfo"));
    if (!mountInfo.open(QIODevice::ReadOnly))
        return false;
    const QByteArray needle = ' ' + QFile::encodeName(mountPoint) + ' ';
    return mountInfo.readAll().contains(needle);
}

// The processes of the exFAT FUSE helper that serve `device` at `mountPoint`, by their command lines.
QList<qint64> exfatDaemonsOf(const QString &device, const QString &mountPoint)
{
    QList<qint64> daemons;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isProcess = false;
        const qint64 pid = entry.toLongLong(&isProcess);
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (!isProcess || !cmdline.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> arguments = cmdline.readAll().split('\0');
        if (QFileInfo(QFile::decodeName(arguments.value(0))).fileName().startsWith(QLatin1String("mount.exfat")) &&
            arguments.contains(QFile::encodeName(device)) && arguments.contains(QFile::encodeName(mountPoint)))
            daemons << pid;
    }
    return daemons;
}

// What the process's descriptors above the standard three lead to ("/dev/loop3", "/proc/1234/mountinfo", "pipe:[5]").
QStringList descriptorsAboveTwo(qint64 pid)
{
    QStringList targets;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    std::error_code error; // a descriptor closed meanwhile reads as an empty target
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        if (fd.toInt() > 2)
            targets << QString::fromStdString(std::filesystem::read_symlink(fds.filePath(fd).toStdString(), error));
    return targets;
}

} // namespace

TEST(UDisks, MountsWritesReadsUnmountsAndDetachesARealExfatCard)
{
    ORVEL_REQUIRE_REAL_CARDS();
    QString error;
    auto card = CardImage::create(32, QStringLiteral("ORVELTEST"), &error);
    ASSERT_TRUE(card) << error.toStdString();

    EXPECT_EQ(card->mountPoint(), QStringLiteral("/media/root/") + card->label());
    EXPECT_TRUE(mountInfoLists(card->mountPoint()));
    EXPECT_EQ(card->udisks().mountPoints(card->blockObjectPath()), QStringList{card->mountPoint()});
    EXPECT_TRUE(card->device().startsWith(QStringLiteral("/dev/loop"))) << card->device().toStdString();
    EXPECT_EQ(card->udisks().blockForDevice(card->device()).value(), card->blockObjectPath());
    EXPECT_EQ(card->udisks().driveOf(card->blockObjectPath()).value(), QStringLiteral("/"))
        << "a loop device has no drive";

    const QByteArray bytes = QByteArrayLiteral("frame data \x00\x01\x02");
    const QString written = card->write(QStringLiteral("DCIM/100TEST/A001.JPG"), bytes);
    ASSERT_FALSE(written.isEmpty());
    QFile back(written);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), bytes);
    back.close();

    const QString mountPoint = card->mountPoint();
    ASSERT_TRUE(card->unmount(&error)) << error.toStdString();
    EXPECT_FALSE(mountInfoLists(mountPoint));

    EXPECT_TRUE(card->isAttached());
    ASSERT_TRUE(card->detach(&error)) << error.toStdString();
    // By its backing file: the loop device's number may already serve another card of the machine.
    EXPECT_FALSE(card->isAttached()) << "the loop device no longer holds the image";
}

TEST(UDisks, FormatKeepsTheLabelAndEmptiesTheCard)
{
    ORVEL_REQUIRE_REAL_CARDS();
    QString error;
    auto card = CardImage::create(32, QStringLiteral("ORVELFMT"), &error);
    ASSERT_TRUE(card) << error.toStdString();
    card->write(QStringLiteral("DCIM/A.JPG"), QByteArrayLiteral("x"));
    ASSERT_TRUE(card->unmount(&error)) << error.toStdString();

    const UDisksClient &udisks = card->udisks();
    const QString fresh = CardImage::labelFor(QStringLiteral("FRESH"));
    ASSERT_TRUE(udisks.format(card->blockObjectPath(), QStringLiteral("exfat"), fresh).ok());
    ASSERT_TRUE(udisks.waitForFilesystem(card->blockObjectPath()).ok());
    EXPECT_EQ(udisks.property(card->blockObjectPath(), QStringLiteral("org.freedesktop.UDisks2.Block"),
                              QStringLiteral("IdLabel"))->toString(),
              fresh);
    ASSERT_TRUE(card->mount(&error)) << error.toStdString();
    EXPECT_EQ(card->mountPoint(), QStringLiteral("/media/root/") + fresh);
    EXPECT_FALSE(QFile::exists(card->path(QStringLiteral("DCIM/A.JPG"))));
}

// UDisks2 runs the mount helper with its own descriptors open, and the FUSE daemon that serves the card lives as long
// as the card is mounted: one that kept them held UDisks2's pipes to a tool it waits on, and UDisks2 hung. The daemon
// holds its card's device and /dev/fuse, and nothing of UDisks2's.
TEST(UDisks, TheExfatDaemonOfAMountedCardHoldsNothingButItsDeviceAndFuse)
{
    ORVEL_REQUIRE_REAL_CARDS();
    QString error;
    auto card = CardImage::create(32, QStringLiteral("ORVELFDS"), &error);
    ASSERT_TRUE(card) << error.toStdString();

    const QList<qint64> daemons = exfatDaemonsOf(card->device(), card->mountPoint());
    ASSERT_EQ(daemons.size(), 1) << "one FUSE daemon serves " << card->device().toStdString() << " at "
                                 << card->mountPoint().toStdString();
    QStringList held = descriptorsAboveTwo(daemons.first());
    EXPECT_TRUE(held.contains(card->device())) << "the daemon reads its card";
    EXPECT_TRUE(held.contains(QStringLiteral("/dev/fuse"))) << "the daemon serves the kernel";
    held.removeAll(card->device());
    held.removeAll(QStringLiteral("/dev/fuse"));
    EXPECT_EQ(held.join(QStringLiteral(", ")).toStdString(), "")
        << "the FUSE daemon of " << card->device().toStdString() << " keeps descriptors it was handed";
}

// A program holds a file on a real card for part of the patience, on a machine so slow that each busy answer takes a
// second of the test's own clock and the look before the first try four more. The patience counts from the first busy
// answer, so a file let go of within it is always unmounted, however long the first try took to come; a file held past
// it is counted out by the busy answers alone; and a stop ends the asking at the answer it came with, the patience far
// from spent.
TEST(UDisks, ABusyCardGetsItsWholePatienceFromTheFirstBusyAnswerAndAStopEndsIt)
{
    ORVEL_REQUIRE_REAL_CARDS();
    using namespace std::chrono_literals;
    struct Case
    {
        const char *what;
        std::chrono::milliseconds patience;
        int closedAtAnswer; // the busy answer at which the file is closed; 0: never
        int stopAtAnswer;   // the busy answer at which a stop is requested; 0: never
        UnmountResult::Kind kind;
        int busyAnswers;
    };
    const Case cases[] = {
        {"let go of within the patience, after a slow first try", 5s, 2, 0, UnmountResult::unmounted, 2},
        {"held past the patience", 5s, 0, 0, UnmountResult::busy, 5},
        {"stopped while held", 1h, 0, 2, UnmountResult::stopped, 2},
    };
    QString error;
    auto card = CardImage::create(32, QStringLiteral("ORVELWAIT"), &error);
    ASSERT_TRUE(card) << error.toStdString();
    const QString held = card->write(QStringLiteral("DCIM/100TEST/A001.JPG"), QByteArray(4096, 'p'));
    for (const Case &c : cases) {
        if (card->udisks().mountPoints(card->blockObjectPath()).isEmpty()) {
            ASSERT_TRUE(card->mount(&error)) << c.what << ": " << error.toStdString();
        }
        const QString mountPoint = card->mountPoint();
        QFile file(held);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.what;
        const auto clock = std::make_shared<std::atomic<std::int64_t>>(0); // the test's milliseconds
        std::stop_source stop;
        int looks = 0;
        int busy = 0;
        BusyPatience patience;
        patience.length = c.patience;
        patience.stop = stop.get_token();
        patience.now = [clock] { return BusyPatience::Clock::time_point(std::chrono::milliseconds(clock->load())); };
        patience.toldBusy = [&] {
            ++busy;
            *clock += 1000;
            if (busy == c.closedAtAnswer)
                file.close();
            if (busy == c.stopAtAnswer)
                stop.request_stop();
        };
        const UnmountResult result = card->udisks().unmount(card->blockObjectPath(), patience, [&] {
            if (++looks == 1)
                *clock += 4000;
            return std::optional<QString>();
        });
        EXPECT_EQ(result.kind, c.kind) << c.what << ": " << result.text.toStdString();
        EXPECT_EQ(busy, c.busyAnswers) << c.what;
        EXPECT_EQ(mountInfoLists(mountPoint), c.kind != UnmountResult::unmounted) << c.what;
        file.close();
    }
}
