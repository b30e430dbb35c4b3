/*
 * Merges the run's reports into one mutex-guarded state and queues a task that takes it. The task
 * shares ownership of that state, so it can still be applied after this object is gone.
 */
#include "engine/RunAnswers.h"

#include "platform/DeviceWork.h"

#include <utility>

RunAnswers::RunAnswers(Apply apply) : m_waiting(std::make_shared<Waiting>())
{
    m_waiting->apply = std::move(apply);
}

void RunAnswers::progress(const OffloadProgress &progress)
{
    std::unique_lock lock(m_waiting->mutex);
    m_waiting->progress = progress;
    answer(std::move(lock));
}

void RunAnswers::verified(const QString &destinationPath, const QString &relativePath)
{
    std::unique_lock lock(m_waiting->mutex);
    m_waiting->verified.append(Verified{destinationPath, relativePath});
    answer(std::move(lock));
}

void RunAnswers::answer(std::unique_lock<std::mutex> lock)
{
    // A flag already set means the queued task has yet to take the state, so it will carry this
    // report too.
    if (std::exchange(m_waiting->answerQueued, true))
        return;
    lock.unlock();
    DeviceWork::answer([waiting = m_waiting] {
        QList<Verified> verified;
        std::optional<OffloadProgress> progress;
        {
            const std::lock_guard taking(waiting->mutex);
            verified = std::exchange(waiting->verified, {});
            progress = std::exchange(waiting->progress, std::nullopt);
            // Cleared under the lock that took the reports, so one arriving during apply queues a
            // new answer.
            waiting->answerQueued = false;
        }
        waiting->apply(verified, progress);
    });
}
