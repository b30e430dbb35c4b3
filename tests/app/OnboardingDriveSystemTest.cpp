#include "app/onboarding/OnboardingDrive.h"

#include "platform/DeviceWork.h"
#include "support/CardImage.h"

#include <gtest/gtest.h>

#include <QFuture>

// The real mount table and device facts: a mounted exFAT image (through FUSE) is a loop device, so it is never
// offered, but it is listed under its own label for a folder chosen on it; the computer's own disk always is offered.
TEST(OnboardingDriveSystem, ALoopImageIsNotOfferedButNamedAndTheRootListed)
{
    ORVEL_REQUIRE_REAL_CARDS();
    QString error;
    const std::unique_ptr<CardImage> card = CardImage::create(16, QStringLiteral("WIZARD"), &error);
    ASSERT_TRUE(card) << error.toStdString();

    const QList<OnboardingVolume> volumes = OnboardingDrive::mountedVolumes();
    const auto image = std::find_if(volumes.begin(), volumes.end(),
                                    [&](const OnboardingVolume &v) { return v.path == card->mountPoint(); });
    ASSERT_NE(image, volumes.end());
    EXPECT_TRUE(image->diskImage);

    DeviceWork pool({QStringLiteral("test"), 1, 1000});
    QFuture<QList<OnboardingDrive>> future = OnboardingDrive::readLive(pool);
    DeviceWork::waitFor(future);
    const QList<OnboardingDrive> drives = future.result();
    ASSERT_FALSE(drives.isEmpty());
    EXPECT_TRUE(drives.last().isInternal);
    EXPECT_EQ(drives.last().suggestedPath, OnboardingDrive::videosFolder());
    const auto listed = std::find_if(drives.begin(), drives.end(),
                                     [&](const OnboardingDrive &d) { return d.suggestedPath == card->mountPoint(); });
    ASSERT_NE(listed, drives.end());
    EXPECT_FALSE(listed->offered);
    EXPECT_EQ(listed->name, card->label());
    EXPECT_TRUE(listed->holds(card->mountPoint() + QStringLiteral("/Footage")));
    EXPECT_FALSE(drives.last().holds(card->mountPoint() + QStringLiteral("/Footage")));
}
