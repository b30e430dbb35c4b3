/*
 * Mounts a small card image read-only and follows its facts from the reading to the gauge's texts,
 * which must carry the same reason.
 */
#include "support/CardImage.h"

#include "ui/destination/SpaceInfo.h"
#include "app/destination/DestinationReadings.h"

#include <gtest/gtest.h>

// A destination on a drive mounted read-only: the gauge says so above the bar, and still shows the space.
TEST(DestinationGauge, AReadOnlyExfatDriveNamesItsFormat)
{
    ORVEL_REQUIRE_REAL_CARDS();
    QString error;
    std::unique_ptr<CardImage> image = CardImage::create(32, QStringLiteral("ORVEL_RO"), &error);
    ASSERT_NE(image, nullptr) << error.toStdString();
    // The folder read below has to exist before the read-only mount, which takes no new files.
    image->write(QStringLiteral("Footage/keep.txt"), QByteArray("x"));
    ASSERT_TRUE(image->unmount(&error)) << error.toStdString();
    ASSERT_TRUE(image->mount(&error, QStringLiteral("ro"))) << error.toStdString();

    const DestinationFacts reading = DestinationFacts::read(image->path(QStringLiteral("Footage")));
    EXPECT_TRUE(reading.isDirectory);
    ASSERT_TRUE(reading.readOnlyReason.has_value());
    EXPECT_TRUE(reading.readOnlyReason->contains(QStringLiteral("exFAT"))) << reading.readOnlyReason->toStdString();
    ASSERT_TRUE(reading.totalBytes.has_value());
    // A lower bound, since a file system keeps part of its volume for its own tables.
    EXPECT_GT(*reading.totalBytes, 30 * 1000 * 1000);
    const SpaceInfo::Texts texts = SpaceInfo::texts(reading, 1000);
    EXPECT_EQ(texts.readOnlyReason, reading.readOnlyReason);
    EXPECT_TRUE(texts.fraction.has_value());
}
