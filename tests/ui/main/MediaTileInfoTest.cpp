/*
 * Checks the text and small drawing decisions behind a media tile, with no window shown and no
 * file read. A helper builds tile records from a file name, a shown name and a status. The tests
 * pass those records, or bare values, to the spoken description, the badge and picture rules, and
 * the progress ring, then compare exact strings and numbers. The expected strings are the wording
 * users hear or read, so rewording one in the program means changing it here too.
 */
#include "ui/main/models/MediaTileInfo.h"
#include "ui/main/MediaTilePainter.h"
#include "ui/main/ProgressRing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The file name goes into both the url and the relative path, while the shown name is separate, so
// a test can make the two differ. Without a status argument the default one applies, which adds
// nothing to the spoken text.
MediaTileInfo tile(const QString &file, const QString &name, MediaTileInfo::Status status = {})
{
    MediaTileInfo info;
    info.clip.url = QStringLiteral("/media/card/") + file;
    info.clip.relativePath = file;
    info.name = name;
    info.status = status;
    return info;
}

using Status = MediaTileInfo::Status;

TEST(MediaTileInfo, SpokenDescriptions)
{
    MediaTileInfo video = tile(QStringLiteral("A001.mov"), QStringLiteral("A001.mov"));
    // Fractions of a second are dropped: 72.4 becomes 72, which is 1 minute and 12 seconds.
    video.duration = 72.4;
    EXPECT_EQ(video.accessibilityText(), QStringLiteral("Video, A001.mov, 1:12 long"));

    // The original name is spoken only when it differs from the shown one. No duration is set
    // here, so no length is spoken either.
    const MediaTileInfo renamed = tile(QStringLiteral("C0001.MP4"), QStringLiteral("20240101_Trip_001.mov"));
    EXPECT_EQ(renamed.accessibilityText(), QStringLiteral("Video, 20240101_Trip_001.mov, from C0001.MP4"));
    // The comparison is case-sensitive: a change of case alone counts as a rename.
    EXPECT_EQ(tile(QStringLiteral("c0001.mp4"), QStringLiteral("C0001.MP4")).accessibilityText(),
              QStringLiteral("Video, C0001.MP4, from c0001.mp4"));

    MediaTileInfo photo = tile(QStringLiteral("IMG_0001.JPG"), QStringLiteral("IMG_0001.JPG"), {Status::verified});
    photo.sidecars = 2;
    EXPECT_EQ(photo.accessibilityText(), QStringLiteral("Photo, IMG_0001.JPG, with 2 sidecars, copied and verified"));
    // The comma after the word matters, since the plural "sidecars," would not contain "sidecar,".
    photo.sidecars = 1;
    EXPECT_TRUE(photo.accessibilityText().contains(QStringLiteral(", with 1 sidecar,")));

    // The fraction never reaches the spoken text, not even at the two ends, 0 and 1.
    for (double fraction : {0.0, 0.5, 1.0})
        EXPECT_TRUE(tile(QStringLiteral("A.MP4"), QStringLiteral("A.MP4"), Status::copyingAt(fraction))
                        .accessibilityText()
                        .endsWith(QStringLiteral(", copying now")));

    MediaTileInfo shortClip = tile(QStringLiteral("S.MP4"), QStringLiteral("S.MP4"), {Status::skipped});
    EXPECT_TRUE(shortClip.accessibilityText().endsWith(QStringLiteral(", short clip, skipped")));
    // With several facts to tell, the status comes first, then the inclusion of the short clip,
    // then the repeat copy.
    MediaTileInfo included = tile(QStringLiteral("S.MP4"), QStringLiteral("S.MP4"), {Status::offloaded});
    included.isIncludedShort = true;
    included.isReoffload = true;
    EXPECT_TRUE(included.accessibilityText().endsWith(
        QStringLiteral(", already offloaded, short clip included anyway, will be re-offloaded")));

    // A name with no extension and one with an unknown extension both fall back to the same word.
    EXPECT_EQ(tile(QStringLiteral("README"), QStringLiteral("README")).accessibilityText(), QStringLiteral("Other, README"));
    EXPECT_TRUE(tile(QStringLiteral("x.zzz"), QStringLiteral("x.zzz")).accessibilityText().startsWith(u"Other, "));
    EXPECT_TRUE(tile(QStringLiteral("m.missing"), QStringLiteral("m.missing"), {Status::missing})
                    .accessibilityText()
                    .endsWith(QStringLiteral(", copy missing at the destination")));

    MediaTileInfo hour = tile(QStringLiteral("L.MOV"), QStringLiteral("L.MOV"));
    // 3725 is 3600 + 2 * 60 + 5; once there are hours, the minutes are padded to two digits.
    hour.duration = 3725;
    EXPECT_TRUE(hour.accessibilityText().endsWith(QStringLiteral(", 1:02:05 long")));
    // Rounding would give 3600 and speak 1:00:00, so this pins the cut to whole seconds just below
    // the hour.
    hour.duration = 3599.9;
    EXPECT_TRUE(hour.accessibilityText().endsWith(QStringLiteral(", 59:59 long")));
}

TEST(MediaTileInfo, StatusEqualityComparesTheFractionOfACopy)
{
    EXPECT_EQ(Status::copyingAt(0.5), Status::copyingAt(0.5));
    EXPECT_NE(Status::copyingAt(0.5), Status::copyingAt(0.6));
    // NaN is unequal to itself, so two copies at NaN differ as well.
    EXPECT_NE(Status::copyingAt(std::nan("")), Status::copyingAt(std::nan("")));
    // Outside copying the fraction is ignored, so 0.3 and 0.9 compare equal. The extra parentheses
    // keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ((Status{Status::verified, 0.3}), (Status{Status::verified, 0.9}));
}

TEST(MediaTilePainter, BadgesAndLooksByStatus)
{
    using MediaTilePainter::statusBadge;
    auto badge = [](Status::Kind kind, bool reoffload) {
        MediaTileInfo info = tile(QStringLiteral("A.MP4"), QStringLiteral("A.MP4"), {kind});
        info.isReoffload = reoffload;
        return statusBadge(info);
    };
    EXPECT_FALSE(badge(Status::pending, false));
    // A repeat copy earns no badge while the file is being copied or when it is skipped.
    EXPECT_FALSE(badge(Status::copying, true));
    EXPECT_FALSE(badge(Status::skipped, true));
    EXPECT_EQ(badge(Status::pending, true)->toolTip, QStringLiteral("Will be copied again as a new copy"));
    EXPECT_EQ(badge(Status::offloaded, true)->symbol, QStringLiteral("arrow.clockwise.circle.fill"));
    EXPECT_TRUE(badge(Status::offloaded, true)->toolTip.isEmpty());
    EXPECT_EQ(badge(Status::offloaded, false)->symbol, QStringLiteral("checkmark.circle.fill"));
    // Verified wins over the repeat flag, unlike offloaded, whose symbol changes to the arrow.
    EXPECT_EQ(badge(Status::verified, true)->symbol, QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(badge(Status::missing, false)->toolTip, QStringLiteral("Copy missing at the destination"));

    using Look = MediaTilePainter::PictureLook;
    EXPECT_EQ(MediaTilePainter::pictureLook(Status::offloaded), (Look{0.25, 0.45, false}));
    // Skipped differs from offloaded in the last value alone.
    EXPECT_EQ(MediaTilePainter::pictureLook(Status::skipped), (Look{0.25, 0.45, true}));
    EXPECT_EQ(MediaTilePainter::pictureLook(Status::missing), (Look{1, 1, false}));

    EXPECT_EQ(MediaTilePainter::typeSymbol(QStringLiteral("NOEXT")), QStringLiteral("doc"));
    EXPECT_EQ(MediaTilePainter::typeSymbol(QStringLiteral("a.wav")), QStringLiteral("waveform"));
    EXPECT_EQ(MediaTilePainter::sidecarToolTip(1), QStringLiteral("Has 1 sidecar file, copied with it"));
    EXPECT_EQ(MediaTilePainter::sidecarToolTip(12), QStringLiteral("Has 12 sidecar files, copied with it"));
}

TEST(ProgressRing, DrawsAtLeastAStubAndSpeaksRoundedPercent)
{
    EXPECT_DOUBLE_EQ(ProgressRing::drawnFraction(0), 0.02);
    EXPECT_DOUBLE_EQ(ProgressRing::drawnFraction(1.5), 1.0);
    // Comparisons with NaN are false, so a careless clamp could let it through; it has to land on
    // the lower bound.
    EXPECT_DOUBLE_EQ(ProgressRing::drawnFraction(std::nan("")), 0.02);
    // 12.5 rounds up to 13; rounding halves to even would say 12.
    EXPECT_EQ(ProgressRing::accessibleValue(0.125), QStringLiteral("13 percent"));
    EXPECT_EQ(ProgressRing::accessibleValue(0.42), QStringLiteral("42 percent"));
    // The spoken value comes from the real fraction, not from the 0.02 minimum that is drawn.
    EXPECT_EQ(ProgressRing::accessibleValue(0), QStringLiteral("0 percent"));
}

} // namespace
