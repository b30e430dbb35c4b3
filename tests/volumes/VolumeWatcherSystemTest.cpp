#include "volumes/VolumeWatcher.h"

#include "support/CardImage.h"
#include "volumes/CameraMedia.h"
#include "volumes/ImportPromptPolicy.h"
#include "volumes/VolumeTraits.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTest>

using ImportPromptPolicy::Reason;
using ImportPromptPolicy::Verdict;

TEST(VolumeWatcherSystem, ARealCardArrivesWithItsLabelAndUuidAndLeavesOnUnmount)
{
    ORVEL_REQUIRE_REAL_CARDS();
    VolumeWatcher watcher;
    QList<std::pair<CardVolume, bool>> inserted;
    QList<CardVolume> removed;
    watcher.onCardInserted = [&](const CardVolume &card, bool isNewMount) { inserted.append({card, isNewMount}); };
    watcher.onCardRemoved = [&](const CardVolume &card) { removed.append(card); };
    watcher.start();

    QString error;
    std::unique_ptr<CardImage> image = CardImage::create(16, QStringLiteral("ORVEL_VW"), &error);
    ASSERT_TRUE(image) << error.toStdString();
    const QString mountPoint = image->mountPoint();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !inserted.isEmpty(); }, 10000)) << "no mount reached the watcher";

    const auto &[card, isNewMount] = inserted.first();
    EXPECT_EQ(card.url, mountPoint);
    EXPECT_EQ(card.name, QStringLiteral("ORVEL_VW"));
    ASSERT_TRUE(card.uuid.has_value());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{4}-[0-9A-F]{4}$")).match(*card.uuid).hasMatch())
        << card.uuid->toStdString();
    EXPECT_TRUE(isNewMount);
    EXPECT_EQ(watcher.cards().size(), 1);

    // A card image is a disk image to the import policy, camera folders or not.
    image->write(QStringLiteral("DCIM/100CANON/IMG_0001.JPG"), QByteArray(64, 'x'));
    const VolumeTraits traits = VolumeTraits::read(mountPoint);
    EXPECT_TRUE(traits.isDiskImage);
    EXPECT_TRUE(traits.isLocal);
    const bool cameraMedia = CameraMedia::looksLikeCameraMedia(mountPoint);
    EXPECT_TRUE(cameraMedia);
    EXPECT_EQ(ImportPromptPolicy::verdict(traits, cameraMedia, card.volumeIdentity(), {}, {}),
              Verdict::skip(Reason::diskImage));

    ASSERT_TRUE(image->unmount(&error)) << error.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !removed.isEmpty(); }, 10000)) << "the unmount did not reach the watcher";
    EXPECT_EQ(removed.first().url, mountPoint);
    EXPECT_TRUE(watcher.cards().isEmpty());
}
