#include "scanning/AVDurationReader.h"
#include "scanning/ClipScanner.h"
#include "scanning/DurationScanner.h"

#include "MediaSamples.h"
#include "QtPrinters.h"
#include "support/CardImage.h"
#include "support/TestTree.h"

#include <gtest/gtest.h>

// Durations read off a real exFAT card, through the FUSE driver a card reader's card goes through here; a card
// pulled before its durations are read gives none, at once and without a crash.
TEST(DurationsOnExfat, ReadsTheVideosOfAMountedCard)
{
    ORVEL_REQUIRE_REAL_CARDS();
    QString error;
    auto card = CardImage::create(32, QStringLiteral("ORVELDUR"), &error);
    ASSERT_TRUE(card) << error.toStdString();

    TestTree samples;
    const QByteArray video = contents(makeVideo(samples, QStringLiteral("sample.mp4"), 3));
    card->write(QStringLiteral("PRIVATE/M4ROOT/CLIP/C0001.MP4"), video);
    card->write(QStringLiteral("PRIVATE/M4ROOT/CLIP/C0002.MP4"), video.left(video.size() / 3));
    card->write(QStringLiteral("PRIVATE/M4ROOT/CLIP/C0001M01.XML"), "<xml/>");

    const QSet<MediaCategory> all{MediaCategory::video, MediaCategory::photo, MediaCategory::audio,
                                  MediaCategory::other};
    const QList<Clip> clips = ClipScanner::scanReport(card->mountPoint(), all, FileRules::standard()).clips;
    ASSERT_EQ(clips.size(), 3);
    DurationScanner scanner(std::make_shared<AVDurationReader>(), 4);
    const auto result = scanner.read(clips, QStringLiteral("ORVELDUR"), {});
    ASSERT_EQ(result.byPath.keys(), QList<QString>{QStringLiteral("PRIVATE/M4ROOT/CLIP/C0001.MP4")});
    EXPECT_NEAR(result.byPath.value(QStringLiteral("PRIVATE/M4ROOT/CLIP/C0001.MP4")), 3.0, 0.1);
    EXPECT_EQ(result.fresh.size(), 2); // the truncated clip is remembered as read, with no duration

    ASSERT_TRUE(card->unmount(&error)) << error.toStdString();
    const auto pulled = scanner.read(clips, QStringLiteral("ORVELDUR"), {});
    EXPECT_TRUE(pulled.byPath.isEmpty());
    EXPECT_EQ(pulled.fresh.size(), 2);
}
