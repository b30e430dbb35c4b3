/*
 * Narrows the list to the candidates, picks the item meant, and keeps the items that can be
 * previewed as the queue.
 */
#include "app/media/ClipPreviewQueue.h"

ClipPreviewQueue ClipPreviewQueue::make(const QStringList &order, const QSet<QString> &selection,
                                        const std::optional<QString> &focus,
                                        const std::function<bool(const QString &)> &canPreview)
{
    QStringList candidates;
    if (selection.size() >= 2) {
        for (const QString &id : order)
            if (selection.contains(id))
                candidates.append(id);
    } else {
        candidates = order;
    }
    if (candidates.isEmpty())
        return {};
    // A focus outside the candidates is ignored, and the first candidate is meant instead.
    const QString target = focus && candidates.contains(*focus) ? *focus : candidates.first();
    QStringList queue;
    for (const QString &id : candidates)
        if (canPreview(id))
            queue.append(id);
    if (canPreview(target))
        return {Kind::show, queue, std::max<qsizetype>(0, queue.indexOf(target)), {}};
    // With several selected, an item that can't be previewed is passed over and the queue starts
    // at its first entry.
    if ((!focus || selection.size() > 1) && !queue.isEmpty())
        return {Kind::show, queue, 0, {}};
    return {Kind::noPreview, {}, 0, target};
}
