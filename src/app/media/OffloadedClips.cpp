/*
 * Filters the missing and the offloaded files by category, then orders each group by itself before
 * joining them. Ordering the joined list instead would mix missing copies in among the present
 * ones.
 */
#include "app/media/OffloadedClips.h"

#include "scanning/ClipOrder.h"

namespace OffloadedClips {

namespace {
QList<Clip> inView(const QList<Clip> &clips, const QSet<MediaCategory> &included)
{
    QList<Clip> result;
    for (const Clip &clip : clips)
        if (included.contains(MediaCategory::ofName(clip.url)))
            result.append(clip);
    return result;
}
} // namespace

QList<Clip> shown(const CardInventory &inventory, const QSet<MediaCategory> &included, const QDateTime &now)
{
    QList<Clip> result = Offloader::order(inView(inventory.missing, included), now);
    result.append(Offloader::order(inView(inventory.offloaded, included), now));
    return result;
}

} // namespace OffloadedClips
