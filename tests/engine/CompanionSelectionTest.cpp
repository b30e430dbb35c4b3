/*
 * Builds one card inventory in memory, runs OffloadSelection::make over it with
 * SidecarMatcher::match, and compares the resulting lists and counts. The new clips meet the date
 * filter and the short-clip rule, while the files offloaded before meet a mark on one of them. The
 * paths are laid out so that judging a metadata file, proxy or thumbnail by itself would give a
 * different result from judging it with its clip.
 */
#include "engine/SidecarMatcher.h"
#include "scanning/OffloadSelection.h"
#include "scanning/ScanningTestHelpers.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace {

const QTimeZone berlin("Europe/Berlin");
const QDateTime now(QDate(2025, 6, 10), QTime(15, 0), berlin);
const QDateTime today(QDate(2025, 6, 10), QTime(9, 0), berlin);
const QDateTime yesterday(QDate(2025, 6, 9), QTime(9, 0), berlin);

// The relative path is also what the durations, the mark and the expected lists below use to name
// a clip.
Clip clip(const char *path, const QDateTime &modified)
{
    const QString relative = QLatin1String(path);
    return Clip{QStringLiteral("/media/root/CARD/") + relative, relative, 100, std::nullopt, modified};
}

// A Sony card with metadata files named after their clip plus "M01", and a GoPro clip with its GL proxy and its
// thumbnail offloaded before: companions must follow their clip through the date filter, the short-clip rule and a
// per-clip mark, with the engine's real matcher.
TEST(CompanionSelection, CompanionsFollowTheirClipThroughDatesShortClipsAndMarks)
{
    CardInventory card;
    // The dates of C0001 and C0002 are crossed with those of their metadata. A filter that judged
    // files one by one would drop C0001M01.XML and keep C0002M01.XML.
    card.newClips = {clip("PRIVATE/M4ROOT/CLIP/C0001.MP4", today), clip("PRIVATE/M4ROOT/CLIP/C0001M01.XML", yesterday),
                     clip("PRIVATE/M4ROOT/CLIP/C0002.MP4", yesterday), clip("PRIVATE/M4ROOT/CLIP/C0002M01.XML", today),
                     clip("PRIVATE/M4ROOT/CLIP/C0003.MP4", today), clip("PRIVATE/M4ROOT/CLIP/C0003M01.XML", today)};
    card.offloaded = {clip("DCIM/100GOPRO/GX010034.MP4", today), clip("DCIM/100GOPRO/GL010034.LRV", today),
                      clip("DCIM/100GOPRO/GX010034.THM", today)};
    const QSet<MediaCategory> all{MediaCategory::video, MediaCategory::photo, MediaCategory::audio,
                                  MediaCategory::other};
    // With the limit of 5 below, C0001 at 1.5 is short and C0003 at 40 is not.
    const QHash<QString, double> durations{{QStringLiteral("PRIVATE/M4ROOT/CLIP/C0001.MP4"), 1.5},
                                           {QStringLiteral("PRIVATE/M4ROOT/CLIP/C0003.MP4"), 40}};

    // Re-offloading is off and the mark names only GX010034.MP4, so the LRV and THM files can come
    // along only through the matcher.
    const OffloadSelection selection = OffloadSelection::make(
        card, all, ReoffloadMode::off, {QStringLiteral("DCIM/100GOPRO/GX010034.MP4")}, ShortClipRule{true, 5},
        durations, {}, false, FileRules::standard(), DateFilter{DateFilter::Mode::today, now, now}, now, berlin,
        &SidecarMatcher::match);

    EXPECT_EQ(relativePathsOf(selection.toCopy),
              (QStringList{QStringLiteral("PRIVATE/M4ROOT/CLIP/C0003.MP4"),
                           QStringLiteral("PRIVATE/M4ROOT/CLIP/C0003M01.XML"),
                           QStringLiteral("DCIM/100GOPRO/GX010034.MP4"), QStringLiteral("DCIM/100GOPRO/GL010034.LRV"),
                           QStringLiteral("DCIM/100GOPRO/GX010034.THM")}));
    EXPECT_EQ(selection.outsideDates, 2); // C0002 and its metadata, though the metadata was written today
    EXPECT_EQ(relativePathsOf(selection.skippedShort.clips), QStringList{QStringLiteral("PRIVATE/M4ROOT/CLIP/C0001.MP4")});
    EXPECT_EQ(selection.skippedShort.ids, (QSet<QString>{QStringLiteral("PRIVATE/M4ROOT/CLIP/C0001.MP4"),
                                                         QStringLiteral("PRIVATE/M4ROOT/CLIP/C0001M01.XML")}));
    // The clip itself is not counted: ids holds two paths, but the count for C0001.MP4 is 1.
    EXPECT_EQ(selection.skippedShort.sidecarCounts,
              (QHash<QString, int>{{QStringLiteral("PRIVATE/M4ROOT/CLIP/C0001.MP4"), 1}}));
    // The marked clip takes both companions with it, so none of the three offloaded files stays
    // behind.
    EXPECT_EQ(selection.offloadedKept, 0);
}

} // namespace
