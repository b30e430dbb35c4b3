#include "ui/main/thumbnails/AsyncLimiter.h"

#include <algorithm>

std::optional<int> AsyncLimiter::acquire(Resume resume)
{
    if (m_running < m_limit) {
        ++m_running;
        resume(true);
        return std::nullopt;
    }
    const int id = m_nextID++;
    m_waiting.append({id, std::move(resume)});
    return id;
}

void AsyncLimiter::release()
{
    m_running = std::max(m_running - 1, 0);
    resumeWaiting();
}

void AsyncLimiter::resumeWaiting()
{
    while (m_running < std::max(m_limit, 1) && !m_waiting.isEmpty()) {
        Resume resume = (m_order == Order::newestFirst ? m_waiting.takeLast() : m_waiting.takeFirst()).second;
        ++m_running;
        resume(true);
    }
}

void AsyncLimiter::cancelWaiting()
{
    const QList<std::pair<int, Resume>> taken = std::exchange(m_waiting, {});
    for (const auto &waiter : taken)
        waiter.second(false);
}

void AsyncLimiter::cancel(int waiterID)
{
    const auto found = std::find_if(m_waiting.begin(), m_waiting.end(),
                                    [waiterID](const auto &waiter) { return waiter.first == waiterID; });
    if (found == m_waiting.end())
        return;
    Resume resume = std::move(found->second);
    m_waiting.erase(found);
    resume(false);
}
