#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <vector>

// A fixed number of equal buffers, aligned for direct I/O, lent out one at a time: what a copy holds in memory never
// grows past them. A thread that wants one while all are lent out waits until one comes back.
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
    // A free buffer, or nullptr once `stop` is requested while waiting for one.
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
