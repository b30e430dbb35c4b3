/*
 * Answers thumbnail requests from the cache where it can and otherwise takes them through a
 * limiter to the generator. image() files a Call under a ticket, admitted() hands it to the
 * generator once it holds a slot, and generated() records the picture or the failure before
 * finish() gives the answer. A slot that was granted is released once, on whichever path the call
 * ends. cancelAll() leaves the calls in their table and makes their generation stale, so their
 * later callbacks end them with a null image.
 */
#include "ui/main/thumbnails/ThumbnailProvider.h"

#include "scanning/FileName.h"
#include "ui/main/thumbnails/DecoderThumbnailGenerator.h"
#include "ui/main/thumbnails/MediaPreviewSupport.h"

ThumbnailProvider::ThumbnailProvider(std::unique_ptr<ThumbnailGenerator> generator, QObject *parent)
    : QObject(parent), m_generator(std::move(generator))
{
    if (!m_generator)
        m_generator = std::make_unique<DecoderThumbnailGenerator>(openLimit);
}

ThumbnailProvider::~ThumbnailProvider()
{
    // Nobody may hear from a provider that is going away; the generator then stops and awaits its workers.
    for (Call &call : m_calls)
        call.done = nullptr;
    cancelAll();
    // Reset by hand: as the first member it would otherwise be destroyed last, after the tables
    // its callbacks use.
    m_generator.reset();
}

ThumbnailProvider::Ticket ThumbnailProvider::image(const Clip &clip, const ThumbnailKey &key, Done done, int rank)
{
    if (!MediaPreviewSupport::hasThumbnail(FileName::lastComponent(clip.url).toString()) || key.pixelSize() <= 0) {
        done(QImage());
        return 0;
    }
    const QString cacheKey = key.cacheKey();
    if (const QImage cached = m_cache.object(cacheKey); !cached.isNull()) {
        done(cached);
        return 0;
    }
    if (m_failed.contains(cacheKey)) {
        done(QImage());
        return 0;
    }
    const Ticket ticket = m_nextTicket++;
    // The call is filed before a slot is asked for, because admitted() looks it up by ticket and
    // would find nothing if it ran inside acquire().
    m_calls.insert(ticket, Call{clip.url, key, m_generation.current(), std::nullopt, std::nullopt, false, std::move(done)});
    const std::optional<int> waiter =
        m_limiter.acquire([this, ticket](bool holdsSlot) { admitted(ticket, holdsSlot); }, rank);
    if (waiter) {
        if (const auto call = m_calls.find(ticket); call != m_calls.end())
            call->waiterID = waiter;
    }
    return ticket;
}

void ThumbnailProvider::admitted(Ticket ticket, bool holdsSlot)
{
    const auto call = m_calls.find(ticket);
    if (call == m_calls.end()) {
        // A slot granted to an unknown ticket goes straight back, or the limit would stay one
        // lower for good.
        if (holdsSlot)
            m_limiter.release();
        return;
    }
    call->waiterID.reset();
    if (!holdsSlot) {
        finish(ticket, QImage());
        return;
    }
    if (!m_generation.isCurrent(call->generation) || call->cancelled) {
        finish(ticket, QImage());
        m_limiter.release();
        return;
    }
    // Another request may have made this picture while this one waited.
    if (const QImage cached = m_cache.object(call->key.cacheKey()); !cached.isNull()) {
        finish(ticket, cached);
        m_limiter.release();
        return;
    }
    const int requestID = m_nextRequestID++;
    call->requestID = requestID;
    m_requests.insert(requestID, ticket);
    // Copied out, since m_calls may change during generate() and leave `call` invalid for the
    // signal below.
    const QString path = call->path;
    const int pixelSize = call->key.pixelSize();
    m_generator->generate(requestID, path, pixelSize,
                          [this, ticket, requestID](const QImage &image) { generated(ticket, requestID, image); });
    Q_EMIT requestStarted(path);
}

void ThumbnailProvider::generated(Ticket ticket, int requestID, const QImage &image)
{
    m_requests.remove(requestID);
    const auto call = m_calls.find(ticket);
    if (call == m_calls.end()) {
        m_limiter.release();
        return;
    }
    QImage result;
    // A null image counts as a failure only for a live request; one that was cancelled or voided
    // may be asked for again.
    if (m_generation.isCurrent(call->generation) && !call->cancelled) {
        const QString cacheKey = call->key.cacheKey();
        if (image.isNull()) {
            m_failed.insert(cacheKey);
        } else {
            // The cost is that of the full square at 4 bytes a pixel: 256 pixels cost 262,144
            // bytes, so 384 such pictures fill the 96 MiB.
            const qint64 pixels = call->key.pixelSize();
            m_cache.insert(cacheKey, image, pixels * pixels * 4);
            result = image;
        }
    }
    finish(ticket, result);
    m_limiter.release();
}

void ThumbnailProvider::finish(Ticket ticket, const QImage &image)
{
    // Taken out of the table before `done` runs, so the callback may ask for or cancel pictures
    // freely.
    const Call call = m_calls.take(ticket);
    if (call.done && !call.cancelled)
        call.done(image);
}

void ThumbnailProvider::cancel(Ticket ticket)
{
    const auto call = m_calls.find(ticket);
    if (call == m_calls.end() || call->cancelled)
        return;
    // The call stays filed until the limiter or the generator answers, which is where its slot is
    // settled.
    call->cancelled = true;
    call->done = nullptr;
    if (call->waiterID) {
        m_limiter.cancel(*call->waiterID);
    } else if (call->requestID) {
        m_generator->cancel(*call->requestID);
    }
}

void ThumbnailProvider::setRank(Ticket ticket, int rank)
{
    const auto call = m_calls.constFind(ticket);
    if (call != m_calls.cend() && call->waiterID)
        m_limiter.setRank(*call->waiterID, rank);
}

std::optional<int> ThumbnailProvider::waitingRank(Ticket ticket) const
{
    const auto call = m_calls.constFind(ticket);
    if (call == m_calls.cend() || !call->waiterID)
        return std::nullopt;
    return m_limiter.rankOf(*call->waiterID);
}

QImage ThumbnailProvider::cachedImage(const ThumbnailKey &key)
{
    return m_cache.object(key.cacheKey());
}

// The generation moves on first, so an answer that arrives during the cancels is already stale and
// its null image is not remembered as a failure.
void ThumbnailProvider::cancelAll()
{
    (void)m_generation.next();
    const QHash<int, Ticket> running = std::exchange(m_requests, {});
    for (auto it = running.cbegin(); it != running.cend(); ++it)
        m_generator->cancel(it.key());
    m_limiter.cancelWaiting();
    Q_EMIT cancelledAll();
}

void ThumbnailProvider::setThrottled(bool throttled)
{
    if (throttled == m_throttled)
        return;
    m_throttled = throttled;
    applyLimit();
    Q_EMIT isThrottledChanged();
}

void ThumbnailProvider::setCopying(bool copying)
{
    if (copying == m_copying)
        return;
    m_copying = copying;
    applyLimit();
    Q_EMIT isCopyingChanged();
}

void ThumbnailProvider::applyLimit()
{
    // Throttling wins over copying: with both on, the limit is 1 and not 16.
    m_limiter.setLimit(m_throttled ? throttledLimit : m_copying ? copyingLimit : openLimit);
    m_limiter.resumeWaiting();
}
