#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <vector>

// A fixed number of equal buffers, aligned for direct I/O, lent out one at a time: what a copy holds in memory never
// grows past them. A thread that wants one while all are lent out waits until one comes back. When the system cannot
// give the memory the pool has no buffers and says so through ready(), instead of throwing on a copy thread.
class BufferPool
{
public:
    // Alignment of every buffer and of its size: enough for direct I/O on any device.
    static constexpr qint64 alignment = 4096;

    BufferPool(int count, qint64 bufferSize);
    BufferPool(const BufferPool &) = delete;
    BufferPool &operator=(const BufferPool &) = delete;
    ~BufferPool();

    qint64 bufferSize() const { return m_bufferSize; }
    // The buffers were had; a copy that finds them missing fails with ENOMEM.
    bool ready() const { return m_memory != nullptr; }
    // A free buffer, or nullptr once `stop` is requested while waiting for one, and at once when the pool is not ready.
    char *acquire(std::stop_token stop = {});
    void release(char *buffer);

private:
    const qint64 m_bufferSize;
    const size_t m_mappedBytes;
    void *m_memory;
    std::mutex m_mutex;
    std::condition_variable_any m_returned;
    std::vector<char *> m_free;
};
