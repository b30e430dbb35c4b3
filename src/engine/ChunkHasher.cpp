/*
 * Passes chunks through one locked queue to a hashing job, with one condition variable waking both
 * the job and a waiting finish().
 */
#include "engine/ChunkHasher.h"

#include "engine/BufferPool.h"

ChunkHasher::ChunkHasher(BufferPool &pool)
    : m_pool(pool), m_work({QStringLiteral("source hashing"), 1, DeviceWork::untilEnded})
{
    m_work.start([this, stop = m_work.stopToken()] { run(stop); });
}

ChunkHasher::~ChunkHasher()
{
    // The job works on this object's members: it has ended before they go.
    (void)m_work.finish(QDeadlineTimer::Forever);
    // Chunks never hashed still go back where they came from.
    for (const auto &[buffer, size] : m_chunks)
        m_pool.release(buffer);
}

void ChunkHasher::add(char *buffer, qint64 size)
{
    {
        const std::lock_guard lock(m_mutex);
        m_chunks.emplace_back(buffer, size);
    }
    m_changed.notify_all();
}

QString ChunkHasher::finish()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_chunks.empty(); });
    return m_digest.finish();
}

void ChunkHasher::run(std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // A stop ends the job only once the queue is empty; chunks still queued make the wait
        // return true and are hashed first.
        if (!m_changed.wait(lock, stop, [this] { return !m_chunks.empty(); }))
            return;
        const auto [buffer, size] = m_chunks.front();
        lock.unlock();
        m_digest.update(buffer, size);
        m_pool.release(buffer);
        lock.lock();
        // Removed only after hashing, so an empty queue tells finish() that the digest holds every
        // chunk and is free to use.
        m_chunks.pop_front();
        m_changed.notify_all();
    }
}
