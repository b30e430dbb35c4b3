/*
 * Runs delayed tasks in two ways: on Qt timers, or on a clock moved by hand. Handles count up from
 * 1 in both, and a task leaves the pending list before it runs, so it may schedule or cancel
 * others, even itself.
 */
#include "ui/theme/DelayScheduler.h"

#include <QTimer>

#include <cmath>

DelayScheduler::Handle TimerScheduler::schedule(double seconds, std::function<void()> task)
{
    const Handle handle = ++m_next;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, [this, handle, timer, task = std::move(task)] {
        m_timers.remove(handle);
        // The timer is still emitting its signal here, so it can't be deleted directly.
        timer->deleteLater();
        task();
    });
    m_timers.insert(handle, timer);
    timer->start(int(std::lround(seconds * 1000.0)));
    return handle;
}

void TimerScheduler::cancel(Handle handle)
{
    if (QTimer *timer = m_timers.take(handle)) {
        timer->stop();
        timer->deleteLater();
    }
}

DelayScheduler::Handle ManualScheduler::schedule(double seconds, std::function<void()> task)
{
    const Handle handle = ++m_next;
    m_tasks.append({handle, m_now + seconds, std::move(task)});
    return handle;
}

void ManualScheduler::cancel(Handle handle)
{
    m_tasks.removeIf([handle](const Task &task) { return task.handle == handle; });
}

void ManualScheduler::advance(double seconds)
{
    const double end = m_now + seconds;
    for (;;) {
        // The earliest task due by the end, first scheduled first among equals.
        qsizetype next = -1;
        // The tiny tolerance absorbs rounding, as 0.1 + 0.2 lands just above 0.3.
        for (qsizetype i = 0; i < m_tasks.size(); ++i)
            if (m_tasks[i].due <= end + 1e-9 && (next < 0 || m_tasks[i].due < m_tasks[next].due))
                next = i;
        if (next < 0)
            break;
        const Task task = m_tasks.takeAt(next);
        // The clock stands at the task's due time while it runs: in advance(1.0), a task at 0.3
        // that schedules another after 0.5 gets it run at 0.8 in the same call.
        m_now = std::max(m_now, task.due);
        task.run();
    }
    m_now = end;
}
