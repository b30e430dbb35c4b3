/*
 * Works out the preview queue from the display order, the selection and the focused file. Two or
 * more selected files limit the candidates to the selection; otherwise the whole order is used.
 * With order a, b, c, d, selection b and d, and focus d, the queue is b, d and starts at 1 if both
 * can be previewed.
 */
#include "ui/main/PreviewQueue.h"

namespace PreviewQueue {

Outcome make(const QList<QString> &order, const QSet<QString> &selection, const std::optional<QString> &focus,
             const std::function<bool(const QString &)> &canPreview)
{
    QList<QString> candidates;
    if (selection.size() >= 2) {
        for (const QString &id : order) {
            if (selection.contains(id))
                candidates.append(id);
        }
    } else {
        candidates = order;
    }
    if (candidates.isEmpty())
        return {};
    // A focus outside the candidates is ignored in favour of the first candidate.
    const QString target = focus && candidates.contains(*focus) ? *focus : candidates.first();
    QList<QString> queue;
    for (const QString &id : candidates) {
        if (canPreview(id))
            queue.append(id);
    }
    if (canPreview(target))
        return {Outcome::show, queue, int(std::max<qsizetype>(queue.indexOf(target), 0)), {}};
    // With no focus or with several files selected, the preview starts at the first file that can
    // be shown. A focus with at most one selected file falls through and is reported as not
    // previewable.
    if ((!focus || selection.size() > 1) && !queue.isEmpty())
        return {Outcome::show, queue, 0, {}};
    return {Outcome::noPreview, {}, 0, target};
}

} // namespace PreviewQueue
