#include "app/onboarding/OnboardingDrive.h"

#include "platform/DeviceWork.h"
#include "support/CardImage.h"

#include <gtest/gtest.h>

#include <QFuture>

// The real mount table and device facts: a mounted exFAT image is a loop device, so it is never offered, and the
// computer's own disk always is.
TEST(OnboardingDriveSystem, ALoopImageIsExcludedAndTheRootListed)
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
    for (const OnboardingDrive &drive : drives)
        EXPECT_NE(drive.suggestedPath, card->mountPoint());
}
