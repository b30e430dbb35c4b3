#pragma once

#include "platform/DeviceWork.h"
#include "platform/Sha256.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <stop_token>
#include <utility>

class BufferPool;

// Hashes chunks on a thread of its own (the one job of its own pool), in the order they are handed over, so that the
// thread that reads and writes them never waits for SHA-256. Each chunk's buffer goes back to its pool once it has
// been hashed. One thread hands chunks over and asks for the digest.
class ChunkHasher
{
public:
    explicit ChunkHasher(BufferPool &pool);
    ChunkHasher(const ChunkHasher &) = delete;
    ChunkHasher &operator=(const ChunkHasher &) = delete;
    ~ChunkHasher();

    // Takes the buffer over until it has been hashed.
    void add(char *buffer, qint64 size);
    // Waits until every chunk handed over has been hashed and returns their digest text; the next chunk starts a
    // new digest.
    QString finish();

private:
    void run(std::stop_token stop);

    BufferPool &m_pool;
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::deque<std::pair<char *, qint64>> m_chunks; // the first is being hashed
    Sha256 m_digest; // the hashing thread's while chunks are queued, the caller's once they are all done
    DeviceWork m_work; // last: its job uses everything above, and the destructor waits for it without a bound
};
