#pragma once

#include <QList>

#include <functional>
#include <optional>

// A gate of a few slots, on the main thread. A caller asks for a slot with a function that hears the answer: true (it
// holds a slot now and must release() it) or false (it was let go without one). Each waiter has a rank: waiters of a
// lower rank are admitted first, and within one rank strictly in the order they asked, or strictly newest first.
class AsyncLimiter
{
public:
    using Resume = std::function<void(bool admitted)>;
    enum class Order { arrival, newestFirst };

    explicit AsyncLimiter(int limit, Order order = Order::arrival) : m_limit(limit), m_order(order) {}

    // Admits at once (resume(true) before returning; no number) when a slot is free, else queues the caller and
    // returns its waiter number.
    std::optional<int> acquire(Resume resume, int rank = 0);
    // Gives a held slot back and admits waiters.
    void release();
    // Admits waiters while slots are free; a lowered limit never interrupts a holder.
    void resumeWaiting();
    // Lets every waiter go without a slot, in the order they asked.
    void cancelWaiting();
    // Lets the one waiter go without a slot; nothing when it was admitted or let go already.
    void cancel(int waiterID);
    // Gives a waiter another rank; it keeps its place among the waiters of that rank as the time it asked gives it.
    // Nothing when it was admitted or let go already.
    void setRank(int waiterID, int rank);

    int limit() const { return m_limit; }
    void setLimit(int limit) { m_limit = limit; }
    int running() const { return m_running; }
    int waiting() const { return int(m_waiting.size()); }
    // The rank of a waiter; none when it is not waiting.
    std::optional<int> rankOf(int waiterID) const;
    // The lowest rank among the waiters; none when nobody waits.
    std::optional<int> lowestWaitingRank() const;

private:
    struct Waiter
    {
        int id;
        int rank;
        Resume resume;
    };
    // The waiter admitted next.
    qsizetype next() const;

    int m_limit;
    Order m_order;
    int m_running = 0;
    QList<Waiter> m_waiting; // in the order they asked
    int m_nextID = 0;
};
