#pragma once

#include "platform/DeviceWork.h"
#include "scanning/Clip.h"
#include "ui/main/thumbnails/AsyncLimiter.h"
#include "ui/main/thumbnails/ThumbnailCache.h"
#include "ui/main/thumbnails/ThumbnailGenerator.h"
#include "ui/main/thumbnails/ThumbnailKey.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

// The source of every thumbnail the media stage draws; one for the application, on the main thread. Between the
// views and the generator it decides which files are worth asking for, lets at most 4 requests through at once (1
// when throttled; 16 while an offload copies, see isCopying), keeps the pictures made (800 of them or 96 MiB of
// bitmaps) and the keys that failed (never asked again), and voids everything in flight when the card's session is
// replaced. A request has a rank, which the asker may change while it waits: lower ranks are made first (the tiles
// in view before those the view is about to reach, nearest first). Waiting requests of one rank are made newest
// first: a view asks as its tiles come into sight, so while it moves (on its own, following the copy) the newest asks
// are the tiles that stay in sight longest, and the oldest are those about to leave, whose pictures would be
// cancelled half made or arrive for nobody.
class ThumbnailProvider : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isThrottled READ isThrottled WRITE setThrottled NOTIFY isThrottledChanged)
    Q_PROPERTY(bool isCopying READ isCopying WRITE setCopying NOTIFY isCopyingChanged)

public:
    using Ticket = quint64;
    using Done = std::function<void(QImage)>;

    static constexpr int countLimit = 800;
    static constexpr qint64 costLimit = 100'663'296; // 96 MiB
    static constexpr int openLimit = 4;
    static constexpr int throttledLimit = 1;
    static constexpr int copyingLimit = 16;

    // Without a generator: Orvel's decoders on worker threads.
    explicit ThumbnailProvider(std::unique_ptr<ThumbnailGenerator> generator = {}, QObject *parent = nullptr);
    ~ThumbnailProvider() override;

    // The picture of `clip` for `key`, or a null image, given to `done` on the main thread, exactly once unless the
    // ticket is cancelled first. Answers that need no work (no thumbnail for this kind of file, a picture in the
    // cache, a key that failed before) are given before this returns, which then returns 0.
    Ticket image(const Clip &clip, const ThumbnailKey &key, Done done, int rank = 0);
    // A waiting request moves to another rank; nothing once it runs or has ended.
    void setRank(Ticket ticket, int rank);
    // The caller no longer wants the answer: `done` will not be called. A waiting request leaves the queue; a
    // running one is cancelled at the generator and leaves nothing behind.
    void cancel(Ticket ticket);
    // The picture the cache holds for `key`, starting nothing.
    QImage cachedImage(const ThumbnailKey &key);
    // Voids every request in flight and lets every waiter go; each done hears a null image.
    void cancelAll();

    bool isThrottled() const { return m_throttled; }
    void setThrottled(bool throttled);
    // An offload copies, and the view follows it down the card: the pictures of the files it is about to reach are
    // wanted faster than the window takes each one in, so the gate lets 16 requests through while the generator still
    // makes at most 4 at once; the others wait for its threads, which no picture's trip to the main thread leaves
    // idle (a picture takes a few milliseconds to make, its trip back through a busy window's turn several times
    // that). The copy loses little: it reads through the same cache the pictures read, and mostly after them.
    bool isCopying() const { return m_copying; }
    void setCopying(bool copying);

    // For tests and the benchmark.
    const AsyncLimiter &limiter() const { return m_limiter; }
    const ThumbnailCache &cache() const { return m_cache; }
    bool hasFailed(const ThumbnailKey &key) const { return m_failed.contains(key.cacheKey()); }
    int runningRequests() const { return int(m_requests.size()); }
    // The rank of a request that waits for a slot; none once it runs or has ended.
    std::optional<int> waitingRank(Ticket ticket) const;

Q_SIGNALS:
    void isThrottledChanged();
    void isCopyingChanged();
    // A request was let through the gate and handed to the generator, which makes the picture of the file at `path`.
    void requestStarted(const QString &path);
    // Everything in flight was voided: askers may ask again.
    void cancelledAll();

private:
    struct Call
    {
        QString path;
        ThumbnailKey key;
        quint64 generation = 0;
        std::optional<int> waiterID;
        std::optional<int> requestID;
        bool cancelled = false;
        Done done;
    };

    void admitted(Ticket ticket, bool holdsSlot);
    void generated(Ticket ticket, int requestID, const QImage &image);
    void finish(Ticket ticket, const QImage &image);

    std::unique_ptr<ThumbnailGenerator> m_generator;
    ThumbnailCache m_cache{countLimit, costLimit};
    QSet<QString> m_failed;
    AsyncLimiter m_limiter{openLimit, AsyncLimiter::Order::newestFirst};
    QHash<int, Ticket> m_requests;
    QHash<Ticket, Call> m_calls;
    int m_nextRequestID = 0;
    Ticket m_nextTicket = 1;
    WorkGeneration m_generation; // calls from before the last cancelAll() are dropped
    void applyLimit();

    bool m_throttled = false;
    bool m_copying = false;
};
