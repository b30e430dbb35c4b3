#include "engine/CopyTasks.h"

// --- The thread that runs the offload --------------------------------------------------------------------------------

CopyTasks::View CopyTasks::viewOf(qsizetype index) const
{
    if (index >= qsizetype(m_tasks.size()))
        return View{false, m_writerEnded};
    const CopyTask &task = *m_tasks[size_t(index)];
    return View{true,           false,         task.bytesCopied, task.copied,
                task.verified,  task.copyError, task.verifyError};
}

CopyTasks::View CopyTasks::wait(qsizetype index, const View &seen, std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, stop, [&] { return viewOf(index) != seen; });
    return viewOf(index);
}

CopyTasks::View CopyTasks::waitForVerdict(qsizetype index)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] {
        const CopyTask &task = *m_tasks[size_t(index)];
        return task.verified || task.verifyError || task.copyError;
    });
    return viewOf(index);
}

qsizetype CopyTasks::verifiedFrom(qsizetype from)
{
    const std::lock_guard lock(m_mutex);
    qsizetype count = 0;
    while (from + count < qsizetype(m_tasks.size()) && m_tasks[size_t(from + count)]->verified)
        ++count;
    return count;
}

CopyTask &CopyTasks::task(qsizetype index)
{
    const std::lock_guard lock(m_mutex);
    return *m_tasks[size_t(index)];
}

qsizetype CopyTasks::count()
{
    const std::lock_guard lock(m_mutex);
    return qsizetype(m_tasks.size());
}

void CopyTasks::release(qsizetype index)
{
    {
        std::unique_lock lock(m_mutex);
        // A file that failed with its partial file (or its copy) still there had it removed by the run before it was
        // let go; its room is free once the verifier, which stops reading a failed copy at once, has closed it too.
        const CopyTask &task = *m_tasks[size_t(index)];
        m_changed.wait(lock, [&] { return !task.reading; });
        if (task.partialExists && !task.committed)
            ++m_freed;
        // With its descriptors: a long plan would otherwise hold one per file.
        m_tasks[size_t(index)].reset();
        m_released = index + 1;
    }
    m_changed.notify_all();
}

// --- The writer ------------------------------------------------------------------------------------------------------

bool CopyTasks::waitForRoom(qsizetype index, std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait(lock, stop, [&] { return index - m_released < window; });
}

quint64 CopyTasks::freed()
{
    const std::lock_guard lock(m_mutex);
    return m_freed;
}

std::shared_ptr<CopyTask> CopyTasks::add(std::unique_ptr<CopyTask> task)
{
    std::shared_ptr<CopyTask> added = std::move(task);
    {
        const std::lock_guard lock(m_mutex);
        m_tasks.push_back(added);
    }
    m_changed.notify_all();
    return added;
}

void CopyTasks::update(CopyTask &task, const std::function<void(CopyTask &)> &change)
{
    {
        const std::lock_guard lock(m_mutex);
        change(task);
    }
    m_changed.notify_all();
}

void CopyTasks::abandonCopy(CopyTask &task)
{
    std::unique_lock lock(m_mutex);
    ++task.attempt;
    task.partialExists = false;
    task.bytesCopied = 0;
    task.readable = 0;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return !task.reading; });
}

std::optional<quint64> CopyTasks::freedBefore(qsizetype index, std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    if (!m_changed.wait(lock, stop, [&] { return m_released >= index; }))
        return std::nullopt;
    return m_freed;
}

void CopyTasks::endWriting()
{
    {
        const std::lock_guard lock(m_mutex);
        m_writerEnded = true;
    }
    m_changed.notify_all();
}

// --- The verifier ----------------------------------------------------------------------------------------------------

std::optional<CopyTasks::Reading> CopyTasks::nextToRead(qsizetype from, std::stop_token stop)
{
    for (qsizetype i = from;; ++i) {
        std::unique_lock lock(m_mutex);
        if (!m_changed.wait(lock, stop, [&] { return i < qsizetype(m_tasks.size()) || m_writerEnded; }))
            return std::nullopt;
        if (i >= qsizetype(m_tasks.size()))
            return std::nullopt;
        std::shared_ptr<CopyTask> task = m_tasks[size_t(i)];
        // A copy that failed already, or whose handling is over, has nothing to read back.
        if (!task || !task->partialCreated)
            continue;
        // A copy given up for want of space has no partial file until it is tried again, if it is.
        if (!m_changed.wait(lock, stop, [&] { return task->copyError || task->partialExists; }))
            return std::nullopt;
        if (task->copyError)
            continue;
        task->reading = true;
        const int attempt = task->attempt;
        return Reading{i, std::move(task), attempt};
    }
}

std::optional<ReadBack::Readable> CopyTasks::readable(CopyTask &task, int attempt, qint64 beyond, bool wait,
                                                      std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    const auto givenUp = [&] { return task.copyError || task.attempt != attempt; };
    if (wait)
        m_changed.wait(lock, stop, [&] { return givenUp() || task.copied || task.readable > beyond; });
    if (givenUp() || stop.stop_requested())
        return std::nullopt;
    return ReadBack::Readable{task.readable, task.copied};
}
