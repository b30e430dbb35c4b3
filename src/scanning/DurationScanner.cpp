#include "scanning/DurationScanner.h"

#include "scanning/MediaCategory.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Pending
{
    QString path;
    QString key;
    QString url;
};

// One read, shared by the scan that started it and the thread that runs it; the thread keeps it alive when the scan
// has gone.
struct ReadJob
{
    QString url;
    std::stop_source stop;
    Clock::time_point abandonAt;
    // Under the scanner's mutex:
    bool ended = false;
    std::optional<double> duration;
};

} // namespace

// What the scanner shares with its read threads, which may outlive it.
struct DurationScanner::Shared
{
    Shared(std::shared_ptr<const DurationReading> r, qint64 w)
        : reader(std::move(r))
        , width(int(std::clamp<qint64>(w, 1, 1024)))
    {
    }

    const std::shared_ptr<const DurationReading> reader;
    const int width;
    std::stop_source closing; // requested when the scanner goes

    std::mutex mutex;
    std::condition_variable changed;
    // Under the mutex:
    int liveReads = 0;   // read threads not yet returned, abandoned ones included
    int activeScans = 0; // calls of read() in progress

    // Passing through the lock orders the wake-up after any waiter's last look at what it waits for, so none misses it.
    void wakeAll()
    {
        {
            std::lock_guard lock(mutex);
        }
        changed.notify_all();
    }
};

DurationScanner::DurationScanner(std::shared_ptr<const DurationReading> reader, qint64 width)
    : m_shared(std::make_shared<Shared>(std::move(reader), width)),
      m_reads({QStringLiteral("duration reads"), m_shared->width, 0})
{
}

DurationScanner::~DurationScanner()
{
    Shared &shared = *m_shared;
    shared.closing.request_stop();
    shared.wakeAll();
    std::unique_lock lock(shared.mutex);
    shared.changed.wait(lock, [&] { return shared.activeScans == 0; });
    shared.changed.wait_for(lock, shutdownGrace, [&] { return shared.liveReads == 0; });
}

std::chrono::milliseconds DurationScanner::abandonTime() const
{
    return m_shared->reader->timeLimit() * 3 / 2;
}

DurationScanner::Result DurationScanner::read(const QList<Clip> &clips, const QString &volumeIdentity,
                                              const Cache &cache, std::stop_token stop)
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

    Shared &shared = *m_shared;
    const std::chrono::milliseconds abandonAfter = abandonTime();
    // Registered before the lock is taken: a callback for a stop already requested runs here at once.
    const std::stop_callback callerStops(stop, [&shared] { shared.wakeAll(); });
    const std::stop_token closing = shared.closing.get_token();
    const auto stopping = [&] { return stop.stop_requested() || closing.stop_requested(); };

    // Runs the read on a thread the scanner never joins.
    const auto startRead = [this, sharedState = m_shared](const std::shared_ptr<ReadJob> &job) {
        m_reads.start([sharedState, job] {
            const std::optional<double> duration = sharedState->reader->duration(job->url, job->stop.get_token());
            {
                std::lock_guard threadLock(sharedState->mutex);
                job->ended = true;
                job->duration = duration;
                --sharedState->liveReads;
            }
            sharedState->changed.notify_all();
        });
        return true;
    };

    std::unique_lock lock(shared.mutex);
    ++shared.activeScans;
    std::deque<std::pair<size_t, std::shared_ptr<ReadJob>>> inFlight; // in start order, so by abandon time too
    size_t next = 0;
    bool heldByStrangers = false;       // every place is held by reads that are not ours …
    Clock::time_point strangersHeldSince; // … since then
    while (!stopping()) {
        const Clock::time_point now = Clock::now();
        // Ended reads give their answer; overdue ones count as read without a duration and are left behind.
        for (auto it = inFlight.begin(); it != inFlight.end();) {
            const auto &[index, job] = *it;
            if (!job->ended && job->abandonAt > now) {
                ++it;
                continue;
            }
            if (!job->ended)
                job->stop.request_stop();
            const std::optional<double> duration = job->ended ? job->duration : std::nullopt;
            result.fresh.insert(pending[index].key, duration);
            if (duration)
                result.byPath.insert(pending[index].path, *duration);
            it = inFlight.erase(it);
        }
        bool startFailed = false;
        while (next < pending.size() && shared.liveReads < shared.width) {
            auto job = std::make_shared<ReadJob>();
            job->url = pending[next].url;
            job->abandonAt = now + abandonAfter;
            ++shared.liveReads;
            if (!startRead(job)) {
                --shared.liveReads;
                startFailed = true;
                break;
            }
            inFlight.emplace_back(next, std::move(job));
            ++next;
        }
        // Waiting for a place while none of our own reads is in flight means waiting for reads left behind (or for
        // another scan's): give that one abandon time, then leave the rest unread.
        if (!inFlight.empty() || next == pending.size()) {
            heldByStrangers = false;
        } else if (!heldByStrangers) {
            heldByStrangers = true;
            strangersHeldSince = now;
        }
        if (startFailed || (heldByStrangers && now - strangersHeldSince >= abandonAfter))
            next = pending.size();
        if (inFlight.empty() && next == pending.size())
            break;
        const Clock::time_point wakeAt = inFlight.empty() ? strangersHeldSince + abandonAfter
                                                          : inFlight.front().second->abandonAt;
        shared.changed.wait_until(lock, wakeAt);
    }
    // Stopped: the reads still in flight are asked to stop and left to end alone; their answers are dropped.
    for (const auto &entry : inFlight)
        entry.second->stop.request_stop();
    --shared.activeScans;
    lock.unlock();
    shared.changed.notify_all();
    return result;
}
