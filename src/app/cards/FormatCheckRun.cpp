/*
 * Carries one erase's check through a single atomic state: checking, passed, then erasing, or
 * stoppedByUser. Each move is a compare-and-exchange from the state it expects, so when a stop
 * races with pass() or formatAsked() exactly one of them wins. News for the main thread travels as
 * closures posted through DeviceWork::answer, and those whose news can go stale look at the state
 * again when they run. The closures share ownership of the run, so it must already be held by a
 * shared_ptr when they are posted.
 */
#include "app/cards/FormatCheckRun.h"

#include "platform/DeviceWork.h"

FormatCheckRun::FormatCheckRun(QObject *receiver, Report report, std::function<void()> busy, std::stop_token quit,
                               Timing timing, std::function<void()> erasing)
    : m_receiver(receiver), m_report(std::move(report)), m_busy(std::move(busy)), m_erasing(std::move(erasing)),
      m_quit(std::move(quit)), m_timing(timing)
{
    // The quiet time counts from construction, not from the first compared().
    m_started.start();
}

void FormatCheckRun::compared(qint64 done, qint64 total)
{
    m_done.store(done, std::memory_order_relaxed);
    m_total.store(total, std::memory_order_relaxed);
    const qint64 now = m_started.elapsed();
    // With the default timing a count at 999 ms stays silent, one at 1000 is sent, one at 1020 is
    // held back and one at 1033 is sent.
    if (now < m_timing.quietMsecs || (m_lastSentMsecs > 0 && now - m_lastSentMsecs < m_timing.gapMsecs))
        return;
    // The report on its way reads the newest count when it arrives: a count told meanwhile rides with it.
    if (m_onItsWay.exchange(true, std::memory_order_acq_rel))
        return;
    // Zero means nothing was sent yet, here and in pass(), so a report sent at 0 ms is noted as 1.
    m_lastSentMsecs = std::max<qint64>(now, 1);
    DeviceWork::answer([run = shared_from_this()] { run->deliver(); });
}

void FormatCheckRun::deliver()
{
    // Cleared before the counts are read: cleared after, a count told in between would find a
    // report still on its way and might never be shown.
    m_onItsWay.store(false, std::memory_order_release);
    if (m_receiver && m_state.load(std::memory_order_acquire) == checking)
        m_report(m_done.load(std::memory_order_relaxed), m_total.load(std::memory_order_relaxed));
}

bool FormatCheckRun::stopped() const
{
    const int state = m_state.load(std::memory_order_acquire);
    return m_quit.stop_requested() || state == stoppedByUser;
}

bool FormatCheckRun::pass()
{
    int expected = checking;
    if (!m_state.compare_exchange_strong(expected, passed, std::memory_order_acq_rel))
        return false;
    // The count told last gives way to the look again: a report of nothing compared, unless stopped meanwhile.
    if (m_lastSentMsecs > 0)
        DeviceWork::answer([run = shared_from_this()] {
            // Once the format was asked or the user stopped, the state is no longer passed and
            // this late report is dropped.
            if (run->m_receiver && run->m_state.load(std::memory_order_acquire) == passed)
                run->m_report(0, 0);
        });
    return true;
}

bool FormatCheckRun::formatAsked()
{
    // A quit doesn't change m_state, so pass() can still succeed during one; it has to be looked
    // for here.
    if (m_quit.stop_requested())
        return false;
    int expected = passed;
    if (!m_state.compare_exchange_strong(expected, erasing, std::memory_order_acq_rel))
        return false;
    // No look at the state is needed, since nothing leaves erasing.
    DeviceWork::answer([run = shared_from_this()] {
        if (run->m_receiver && run->m_erasing)
            run->m_erasing();
    });
    return true;
}

void FormatCheckRun::cardBusy()
{
    // Only the first call of a wait posts; repeats stay silent until cardFree() ends it.
    if (m_waiting.exchange(true, std::memory_order_acq_rel))
        return;
    DeviceWork::answer([run = shared_from_this()] {
        const int state = run->m_state.load(std::memory_order_acquire);
        if (run->m_receiver && run->m_waiting.load(std::memory_order_acquire) && (state == checking || state == passed))
            run->m_busy();
    });
}

void FormatCheckRun::cardFree()
{
    if (!m_waiting.exchange(false, std::memory_order_acq_rel))
        return;
    DeviceWork::answer([run = shared_from_this()] {
        if (run->m_receiver && !run->m_waiting.load(std::memory_order_acquire)
            && run->m_state.load(std::memory_order_acquire) == checking)
            run->m_report(0, 0);
    });
}

bool FormatCheckRun::stop()
{
    // The order matters: a pass() that slips in after the first try is caught by the second. With
    // passed tried first, it would be missed and the stop refused.
    for (int expected : {checking, passed})
        if (m_state.compare_exchange_strong(expected, stoppedByUser, std::memory_order_acq_rel)) {
            // Requested after the state is set, so whoever the token wakes already finds stopped()
            // true.
            m_stop.request_stop();
            return true;
        }
    return false;
}
