/*
 * Checks the sums and counts made from a card's clips: total bytes, clips per media category, and
 * how many offloaded or missing clips fall into a chosen set of categories. The tests share one
 * hand-made inventory, whose file extensions decide the category of each clip.
 */
#include "scanning/ClipCounts.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// The values are given by position, so they depend on the order of Clip's fields; the two dates
// stay unset.
Clip clip(const char *path, qint64 size)
{
    const QString relative = QLatin1String(path);
    return Clip{QStringLiteral("/media/root/CARD/") + relative, relative, size, std::nullopt, std::nullopt};
}

// A card after one earlier offload: the categories come from the names, whatever the folders.
CardInventory fixtureCard()
{
    CardInventory inventory;
    inventory.newClips = {clip("A.MP4", 1000), clip("B.JPG", 20), clip("C.WAV", 300), clip("D.XML", 4)};
    inventory.offloaded = {clip("E.MP4", 5), clip("F.JPG", 6), clip("G.XML", 7)};
    inventory.missing = {clip("H.MP4", 8), clip("I.WAV", 9)};
    return inventory;
}

TEST(ClipCounts, BytesAndCategoriesOfTheClips)
{
    const CardInventory card = fixtureCard();
    // 1000 + 20 + 300 + 4 bytes.
    EXPECT_EQ(ClipCounts::bytes(card.newClips), 1324);
    EXPECT_EQ(ClipCounts::bytes({}), 0);
    const QHash<MediaCategory, qint64> expected{{MediaCategory::video, 1},
                                                {MediaCategory::photo, 1},
                                                {MediaCategory::audio, 1},
                                                {MediaCategory::other, 1}};
    EXPECT_EQ(ClipCounts::byCategory(card.newClips), expected);
    // A category without clips has no key.
    EXPECT_FALSE(ClipCounts::byCategory(card.missing).contains(MediaCategory::photo));
}

TEST(ClipCounts, CopiedClipsOfTheIncludedCategories)
{
    const CardInventory card = fixtureCard();
    // Copied counts offloaded and missing clips together, since both were copied once. For video
    // that is E.MP4 and H.MP4, so 2, of which only H.MP4 is missing. An empty set selects nothing,
    // not everything.
    const struct
    {
        QSet<MediaCategory> categories;
        qint64 copied;
        qint64 missing;
    } cases[] = {
        {{MediaCategory::video, MediaCategory::photo, MediaCategory::audio, MediaCategory::other}, 5, 2},
        {{MediaCategory::video}, 2, 1},
        {{MediaCategory::photo, MediaCategory::other}, 2, 0},
        {{MediaCategory::audio}, 1, 1},
        {{}, 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ClipCounts::copiedInCategories(card, c.categories), c.copied);
        EXPECT_EQ(ClipCounts::inCategories(card.missing, c.categories), c.missing);
    }
}

} // namespace
