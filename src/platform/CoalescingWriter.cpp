/*
 * Passes jobs from callers to one worker thread through a single slot guarded by a mutex; two
 * counters tell waiters how far the work has come.
 */
#include "platform/CoalescingWriter.h"

#include <chrono>

CoalescingWriter::~CoalescingWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CoalescingWriter::submit(std::function<void()> job)
{
    {
        const std::lock_guard lock(m_mutex);
        m_waiting = std::move(job);
        ++m_submitted;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_changed.notify_all();
}

bool CoalescingWriter::waitUntilDone(QDeadlineTimer deadline)
{
    std::unique_lock lock(m_mutex);
    // Fixed at entry, so jobs submitted later don't prolong this wait.
    const quint64 target = m_submitted;
    const auto done = [&] { return m_done >= target; };
    if (deadline.isForever()) {
        m_changed.wait(lock, done);
        return true;
    }
    return m_changed.wait_until(lock, deadline.deadline<std::chrono::steady_clock>(), done);
}

void CoalescingWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_waiting || m_stopping; });
        if (!m_waiting)
            return; // stopping, with nothing left to write
        const std::function<void()> job = std::exchange(m_waiting, nullptr);
        // Read under the same lock that took the job: if three jobs arrived before the first ran,
        // m_done goes from 0 to 3, counting the two replaced.
        const quint64 covers = m_submitted;
        // Released while the job runs, so submit() doesn't wait for the disk.
        lock.unlock();
        job();
        lock.lock();
        m_done = covers;
        m_changed.notify_all();
    }
}
