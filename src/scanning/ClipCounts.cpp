/*
 * Sums sizes and counts clips by category, one pass over a list per call and no state kept between
 * calls.
 */
#include "scanning/ClipCounts.h"

namespace ClipCounts {

qint64 bytes(const QList<Clip> &clips)
{
    qint64 total = 0;
    for (const Clip &clip : clips)
        total += clip.size;
    return total;
}

QHash<MediaCategory, qint64> byCategory(const QList<Clip> &clips)
{
    QHash<MediaCategory, qint64> counts;
    // The subscript inserts a zero on first sight, so the key appears with its first clip.
    for (const Clip &clip : clips)
        ++counts[MediaCategory::ofName(clip.url)];
    return counts;
}

qint64 inCategories(const QList<Clip> &clips, const QSet<MediaCategory> &categories)
{
    qint64 count = 0;
    for (const Clip &clip : clips)
        count += categories.contains(MediaCategory::ofName(clip.url)) ? 1 : 0;
    return count;
}

qint64 copiedInCategories(const CardInventory &inventory, const QSet<MediaCategory> &categories)
{
    // The lists are added without looking for overlap, so a clip must stand in only one of them.
    return inCategories(inventory.offloaded, categories) + inCategories(inventory.missing, categories);
}

} // namespace ClipCounts
