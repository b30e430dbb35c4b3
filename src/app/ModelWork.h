#pragma once

#include "platform/DeviceWork.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <stop_token>
#include <type_traits>
#include <utility>

// The work off the main thread that the model's controllers start and a quit must close: scans, classification,
// durations, judging a card again after the ledger changed, the start's plan, the names shown before a copy,
// ejecting, erasing and recovering earlier runs' records, each run on values copied on the main thread. A quit closes
// it once: from then on the controllers start no new work, no answer is applied, and the jobs still running are asked
// to stop through the one stop token they all follow. Main thread only.
//
// Reads that change no card, ledger or session need no closing and run elsewhere, each answer dropped with whoever
// asked for it: the destination's facts and the cards' capacities on pools of their own, and on the shared pool the
// media stage's lists, the check for names the destination already holds and the gathering of a bug report.
class ModelWork
{
public:
    ModelWork(const QString &name, int threads, int lastWaitMsecs)
        : m_pool({name, threads, lastWaitMsecs})
    {
    }

    ModelWork(const ModelWork &) = delete;
    ModelWork &operator=(const ModelWork &) = delete;

    // Runs `work` and hands its result to `apply` on the main thread on a later turn, unless `receiver` is gone or the
    // work is closed by then.
    template<typename Work, typename Apply>
    void run(QObject *receiver, Work work, Apply apply)
    {
        using Result = std::invoke_result_t<Work &>;
        m_pool.run(receiver, std::move(work), [this, apply = std::move(apply)](Result result) mutable {
            if (!m_closed)
                apply(std::move(result));
        });
    }

    // Runs `work` for a caller that follows a future and drops its answer once the work is closed. Work dropped
    // before it started (at a quit) cancels the future.
    template<typename Work>
    auto future(Work work)
    {
        return m_pool.future(std::move(work));
    }

    // What long jobs look at between their steps; asked to stop by finish().
    std::stop_token stopToken() const { return m_pool.stopToken(); }

    // Refuses what comes next: the parts of the model start nothing once it is closed, and answers are dropped.
    void close() { m_closed = true; }
    bool isClosed() const { return m_closed; }

    // Closes, asks every job to stop and waits for the running ones until the deadline; true when all have ended.
    bool finish(QDeadlineTimer deadline)
    {
        m_closed = true;
        return m_pool.finish(deadline);
    }

private:
    DeviceWork m_pool;
    bool m_closed = false;
};
