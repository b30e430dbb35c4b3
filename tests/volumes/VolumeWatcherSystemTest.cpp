#include "volumes/VolumeWatcher.h"
#include "platform/MountTable.h"
#include "platform/VolumeFacts.h"

#include "support/CardImage.h"
#include "volumes/CameraMedia.h"
#include "volumes/ImportPromptPolicy.h"
#include "volumes/VolumeTraits.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

#include <sys/stat.h>
#include <sys/sysmacros.h>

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
    // Cards already in this machine's readers arrive at the start; only the one made here is looked at.
    inserted.clear();

    QString error;
    std::unique_ptr<CardImage> image = CardImage::create(16, QStringLiteral("ORVEL_VW"), &error);
    ASSERT_TRUE(image) << error.toStdString();
    const QString mountPoint = image->mountPoint();
    const auto ours = [&](const QList<CardVolume> &cards) {
        return std::find_if(cards.begin(), cards.end(), [&](const CardVolume &c) { return c.url == mountPoint; });
    };
    const auto insertedHere = [&] {
        return std::find_if(inserted.begin(), inserted.end(), [&](const auto &entry) { return entry.first.url == mountPoint; });
    };
    ASSERT_TRUE(waitUntil([&] { return insertedHere() != inserted.end(); }))
        << "no mount reached the watcher";

    const auto [card, isNewMount] = *insertedHere();
    EXPECT_EQ(card.url, mountPoint);
    EXPECT_EQ(card.name, QStringLiteral("ORVEL_VW"));
    ASSERT_TRUE(card.uuid.has_value());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{4}-[0-9A-F]{4}$")).match(*card.uuid).hasMatch())
        << card.uuid->toStdString();
    EXPECT_TRUE(isNewMount);
    // Other cards may be in this machine's readers: only this one is counted.
    const auto listed = [&] {
        const QList<CardVolume> cards = watcher.cards();
        return std::count_if(cards.begin(), cards.end(), [&](const CardVolume &c) { return c.url == mountPoint; });
    };
    EXPECT_EQ(listed(), 1);
    // Its block device is told, not the FUSE mount's own number: with the UUID, it tells the card wherever it mounts.
    const std::optional<VolumeFacts> facts = VolumeFacts::read(mountPoint, MountTable::read());
    ASSERT_TRUE(facts);
    struct stat device{};
    ASSERT_EQ(::stat(QFile::encodeName(image->device()).constData(), &device), 0) << image->device().toStdString();
    EXPECT_EQ(facts->device.value_or(QString()).toStdString(),
              QStringLiteral("%1:%2").arg(major(device.st_rdev)).arg(minor(device.st_rdev)).toStdString());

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
    ASSERT_TRUE(waitUntil([&] { return ours(removed) != removed.end(); }))
        << "the unmount did not reach the watcher";
    EXPECT_EQ(listed(), 0);
}
