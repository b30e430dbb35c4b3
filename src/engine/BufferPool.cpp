#include "engine/BufferPool.h"

#include <sys/mman.h>

namespace {

qint64 roundedUp(qint64 size)
{
    return (size + BufferPool::alignment - 1) / BufferPool::alignment * BufferPool::alignment;
}

} // namespace

// One private mapping for all of them: page-aligned, and handed back to the system whole when the pool goes, instead
// of staying in the allocator's arenas.
BufferPool::BufferPool(int count, qint64 bufferSize)
    : m_bufferSize(roundedUp(bufferSize)),
      m_mappedBytes(size_t(m_bufferSize) * size_t(count)),
      m_memory(::mmap(nullptr, m_mappedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))
{
    if (m_memory == MAP_FAILED) {
        m_memory = nullptr;
        return;
    }
    for (int i = 0; i < count; ++i)
        m_free.push_back(static_cast<char *>(m_memory) + qint64(i) * m_bufferSize);
}

BufferPool::~BufferPool()
{
    if (m_memory)
        ::munmap(m_memory, m_mappedBytes);
}

char *BufferPool::acquire(std::stop_token stop)
{
    if (!ready())
        return nullptr;
    std::unique_lock lock(m_mutex);
    if (!m_returned.wait(lock, stop, [this] { return !m_free.empty(); }))
        return nullptr;
    char *buffer = m_free.back();
    m_free.pop_back();
    return buffer;
}

void BufferPool::release(char *buffer)
{
    {
        const std::lock_guard lock(m_mutex);
        m_free.push_back(buffer);
    }
    m_returned.notify_one();
}
