#pragma once

#include "engine/CopyTask.h"
#include "engine/ReadBack.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

// The tasks of an offload's pipeline, under one lock: the writer adds them in plan order, the verifier reads each copy
// back as the writer's ranges reach the device, and the thread that runs the offload follows them, then lets them go.
// Every change is told to everyone waiting on a task.
class CopyTasks
{
public:
    // How far one task has come, as the thread that runs the offload sees it.
    struct View
    {
        bool exists = false;
        bool writerEnded = false; // the writer stopped, and this task will never exist
        qint64 bytesCopied = 0;
        bool copied = false;
        bool verified = false;
        std::optional<CopierError> copyError;
        std::optional<CopierError> verifyError;
        friend bool operator==(const View &, const View &) = default;
    };

    // A copy the verifier is to read back, marked as read by it until its verdict is told.
    struct Reading
    {
        qsizetype index = 0;
        std::shared_ptr<CopyTask> task;
        int attempt = 0;
    };

    // The files under way at once, from the start of their copy to the end of their handling; also the most copies
    // whose folders are flushed together.
    static constexpr qsizetype window = 16;

    // --- The thread that runs the offload ---
    // Waits until task `index` looks different from `seen`, or `stop` is requested; how it looks then.
    View wait(qsizetype index, const View &seen, std::stop_token stop = {});
    // Waits until the copied task `index` has been read back, matching or not.
    View waitForVerdict(qsizetype index);
    // How many tasks from `from` on are verified, in a row, now.
    qsizetype verifiedFrom(qsizetype from);
    // A task that exists.
    CopyTask &task(qsizetype index);
    // How many tasks exist.
    qsizetype count();
    // The offload is done with task `index` and every one before it: the task is let go, and the writer may start
    // another file.
    void release(qsizetype index);

    // --- The writer ---
    // Waits until task `index` fits in the window; false when `stop` came first.
    bool waitForRoom(qsizetype index, std::stop_token stop);
    // How many released tasks had left a file behind for the run to remove, freeing its room.
    quint64 freed();
    std::shared_ptr<CopyTask> add(std::unique_ptr<CopyTask> task);
    void update(CopyTask &task, const std::function<void(CopyTask &)> &change);
    // Gives up the task's copy, to be tried again or failed, once the verifier has closed it: an open file keeps its
    // room until it is closed.
    void abandonCopy(CopyTask &task);
    // The freed count once every task before `index` has been released, or none when `stop` came first.
    std::optional<quint64> freedBefore(qsizetype index, std::stop_token stop);
    // No task will be added any more.
    void endWriting();

    // --- The verifier ---
    // The next copy from task `from` on that has something to read back; none once the writer has ended with no
    // further task, or when `stop` is requested.
    std::optional<Reading> nextToRead(qsizetype from, std::stop_token stop);
    // How much of the copy `attempt` of `task` can be read now; with `wait`, once more than `beyond` can, or it is
    // whole. None when that copy was given up, or `stop` is requested.
    std::optional<ReadBack::Readable> readable(CopyTask &task, int attempt, qint64 beyond, bool wait,
                                               std::stop_token stop);

private:
    View viewOf(qsizetype index) const;

    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::deque<std::shared_ptr<CopyTask>> m_tasks; // released ones are let go; a stage may still hold its own
    qsizetype m_released = 0;
    quint64 m_freed = 0;
    bool m_writerEnded = false;
};
