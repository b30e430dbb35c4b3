#pragma once

#include <QDeadlineTimer>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// A thread of its own for one file's writes, so that whoever changes the file's contents never waits on the disk. A
// job handed in while another runs waits, and replaces any job still waiting: a burst of changes is written once, with
// the last of them. Jobs run one at a time, in the order they came. The destructor runs the job still waiting before
// it returns, so nothing handed in is lost at shutdown.
class CoalescingWriter
{
public:
    CoalescingWriter() = default;
    ~CoalescingWriter();
    CoalescingWriter(const CoalescingWriter &) = delete;
    CoalescingWriter &operator=(const CoalescingWriter &) = delete;

    void submit(std::function<void()> job);
    // Waits until every job handed in before the call has run, or was replaced by one that has. True unless the
    // deadline passed first.
    [[nodiscard]] bool waitUntilDone(QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));

private:
    void run();

    std::mutex m_mutex;
    // The "any" kind relocks m_mutex in our own code, where ThreadSanitizer sees it.
    std::condition_variable_any m_changed;
    std::function<void()> m_waiting;
    quint64 m_submitted = 0; // jobs handed in
    quint64 m_done = 0;      // jobs run or replaced
    bool m_stopping = false;
    std::thread m_thread; // last: started at the first job, once everything above exists
};
