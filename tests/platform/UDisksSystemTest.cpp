#include "platform/UDisksClient.h"

#include "support/CardImage.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

bool mountInfoLists(const QString &mountPoint)
{
    QFile mountInfo(QStringLiteral("/proc/self/mountinfo"));
    if (!mountInfo.open(QIODevice::ReadOnly))
        return false;
    const QByteArray needle = ' ' + QFile::encodeName(mountPoint) + ' ';
    return mountInfo.readAll().contains(needle);
}

} // namespace

TEST(UDisks, MountsWritesReadsUnmountsAndDetachesARealExfatCard)
{
    ORVEL_REQUIRE_REAL_CARDS();
    QString error;
    auto card = CardImage::create(32, QStringLiteral("ORVELTEST"), &error);
    ASSERT_TRUE(card) << error.toStdString();

    EXPECT_EQ(card->mountPoint(), QStringLiteral("/media/root/ORVELTEST"));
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
    ASSERT_TRUE(udisks.format(card->blockObjectPath(), QStringLiteral("exfat"), QStringLiteral("FRESH")).ok());
    ASSERT_TRUE(udisks.waitForFilesystem(card->blockObjectPath()).ok());
    EXPECT_EQ(udisks.property(card->blockObjectPath(), QStringLiteral("org.freedesktop.UDisks2.Block"),
                              QStringLiteral("IdLabel"))->toString(),
              QStringLiteral("FRESH"));
    ASSERT_TRUE(card->mount(&error)) << error.toStdString();
    EXPECT_EQ(card->mountPoint(), QStringLiteral("/media/root/FRESH"));
    EXPECT_FALSE(QFile::exists(card->path(QStringLiteral("DCIM/A.JPG"))));
}
