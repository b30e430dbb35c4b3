/*
 * Computes each clip's date and normalised path once, sorts indices over those keys, then copies
 * the clips out in the sorted order.
 */
#include "scanning/ClipOrder.h"

#include "platform/Text.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace Offloader {

QList<Clip> order(const QList<Clip> &clips)
{
    return order(clips, QDateTime::currentDateTimeUtc());
}

QList<Clip> order(const QList<Clip> &clips, const QDateTime &now)
{
    struct Key
    {
        qint64 msecs;
        QString path;
    };
    const qint64 nowMsecs = now.toMSecsSinceEpoch();
    std::vector<Key> keys;
    keys.reserve(size_t(clips.size()));
    for (const Clip &clip : clips) {
        // A creation date wins even when the modification date is earlier.
        const std::optional<QDateTime> &date = clip.creationDate ? clip.creationDate : clip.modificationDate;
        keys.push_back({date ? date->toMSecsSinceEpoch() : nowMsecs, Text::normalized(clip.relativePath)});
    }
    std::vector<qsizetype> indices(keys.size());
    std::iota(indices.begin(), indices.end(), qsizetype(0));
    // Only indices move, and equal keys keep their input order. Times 30, 10, 10 with paths c, b,
    // a give the indices 2, 1, 0.
    std::stable_sort(indices.begin(), indices.end(), [&keys](qsizetype a, qsizetype b) {
        const Key &ka = keys[size_t(a)];
        const Key &kb = keys[size_t(b)];
        if (ka.msecs != kb.msecs)
            return ka.msecs < kb.msecs;
        return Text::lessByCodePoint(ka.path, kb.path);
    });
    QList<Clip> ordered;
    ordered.reserve(clips.size());
    for (qsizetype index : indices)
        ordered.append(clips.at(index));
    return ordered;
}

} // namespace Offloader
