#include "scanning/DurationScanner.h"

#include "scanning/MediaCategory.h"

#include <QThreadPool>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

struct Pending
{
    QString path;
    QString key;
    QString url;
};

} // namespace

namespace DurationScanner {

Result read(const QList<Clip> &clips, const QString &volumeIdentity, const Cache &cache, const DurationReading &reader,
            qint64 width)
{
    Result result;
    std::vector<Pending> pending;
    for (const Clip &clip : clips) {
        if (MediaCategory::ofName(clip.url) != MediaCategory::video)
            continue;
        QString key = clip.ledgerKey(volumeIdentity);
        const auto cached = cache.constFind(key);
        if (cached != cache.constEnd()) {
            if (cached.value())
                result.byPath.insert(clip.id(), *cached.value());
            continue;
        }
        pending.push_back({clip.id(), std::move(key), clip.url});
    }
    if (pending.empty())
        return result;

    // A pool of our own: the caller usually runs on the global pool, and borrowing its threads while blocking on
    // them could starve it. The pool starts the reads in order and never runs more than its thread count at once.
    std::vector<std::optional<double>> durations(pending.size());
    {
        QThreadPool pool;
        const qint64 inFlight = std::clamp<qint64>(width, 1, qint64(pending.size()));
        pool.setMaxThreadCount(int(inFlight));
        for (size_t i = 0; i < pending.size(); ++i) {
            pool.start([&reader, &pending, &durations, i] { durations[i] = reader.duration(pending[i].url); });
        }
        pool.waitForDone();
    }

    for (size_t i = 0; i < pending.size(); ++i) {
        result.fresh.insert(pending[i].key, durations[i]);
        if (durations[i])
            result.byPath.insert(pending[i].path, *durations[i]);
    }
    return result;
}

} // namespace DurationScanner
