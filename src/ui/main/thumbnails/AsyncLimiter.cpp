/*
 * Counts the holders in m_running and queues the other callers in m_waiting. release frees a slot,
 * and resumeWaiting fills it with the waiter that next picks. A waiter leaves the queue before its
 * function runs, so that function may call back into the gate.
 */
#include "ui/main/thumbnails/AsyncLimiter.h"

#include <algorithm>
#include <utility>

std::optional<int> AsyncLimiter::acquire(Resume resume, int rank)
{
    if (m_running < m_limit) {
        // Counted before the call, so a function that releases at once gives back its own slot.
        ++m_running;
        resume(true);
        return std::nullopt;
    }
    const int id = m_nextID++;
    m_waiting.append({id, rank, std::move(resume)});
    return id;
}

void AsyncLimiter::release()
{
    m_running = std::max(m_running - 1, 0);
    resumeWaiting();
}

qsizetype AsyncLimiter::next() const
{
    qsizetype best = -1;
    for (qsizetype i = 0; i < m_waiting.size(); ++i) {
        // Waiting ranks 2, 1, 1 give index 1 by arrival and index 2 newest first.
        const int rank = m_waiting.at(i).rank;
        // Later waiters of the same rank win only newest first.
        if (best < 0 || rank < m_waiting.at(best).rank
            || (rank == m_waiting.at(best).rank && m_order == Order::newestFirst))
            best = i;
    }
    return best;
}

void AsyncLimiter::resumeWaiting()
{
    // The floor of 1 lets a waiter through when nothing runs, even at a limit of 0.
    while (m_running < std::max(m_limit, 1) && !m_waiting.isEmpty()) {
        Resume resume = m_waiting.takeAt(next()).resume;
        ++m_running;
        resume(true);
    }
}

void AsyncLimiter::cancelWaiting()
{
    // The queue is emptied first, so a caller that asks again from its answer is not let go in the
    // same pass.
    const QList<Waiter> taken = std::exchange(m_waiting, {});
    for (const Waiter &waiter : taken)
        waiter.resume(false);
}

void AsyncLimiter::cancel(int waiterID)
{
    const auto found = std::find_if(m_waiting.begin(), m_waiting.end(),
                                    [waiterID](const Waiter &waiter) { return waiter.id == waiterID; });
    if (found == m_waiting.end())
        return;
    // Moved out because erasing destroys the waiter that owns it.
    Resume resume = std::move(found->resume);
    m_waiting.erase(found);
    resume(false);
}

void AsyncLimiter::setRank(int waiterID, int rank)
{
    for (Waiter &waiter : m_waiting) {
        if (waiter.id == waiterID) {
            waiter.rank = rank;
            return;
        }
    }
}

std::optional<int> AsyncLimiter::rankOf(int waiterID) const
{
    for (const Waiter &waiter : m_waiting) {
        if (waiter.id == waiterID)
            return waiter.rank;
    }
    return std::nullopt;
}

std::optional<int> AsyncLimiter::lowestWaitingRank() const
{
    const qsizetype first = next();
    return first < 0 ? std::nullopt : std::optional<int>(m_waiting.at(first).rank);
}
