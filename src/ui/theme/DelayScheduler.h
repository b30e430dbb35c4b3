#pragma once

#include <QHash>
#include <QObject>

class QTimer;

#include <functional>

// Runs a task once after a delay, on the thread that owns the scheduler, unless it is cancelled first. Behaviour that
// waits (the info hint's hover delays) goes through one, so tests can replace time.
class DelayScheduler
{
public:
    using Handle = quint64;
    virtual ~DelayScheduler() = default;
    virtual Handle schedule(double seconds, std::function<void()> task) = 0;
    // A cancelled task never runs; cancelling a finished or unknown one does nothing.
    virtual void cancel(Handle handle) = 0;
};

// The real one: a single-shot precise timer per task.
class TimerScheduler final : public QObject, public DelayScheduler
{
    Q_OBJECT

public:
    explicit TimerScheduler(QObject *parent = nullptr) : QObject(parent) {}
    Handle schedule(double seconds, std::function<void()> task) override;
    void cancel(Handle handle) override;

private:
    QHash<Handle, QTimer *> m_timers;
    Handle m_next = 0;
};

// Time that moves only when told: advance() runs the tasks that fall due, in order.
class ManualScheduler final : public DelayScheduler
{
public:
    Handle schedule(double seconds, std::function<void()> task) override;
    void cancel(Handle handle) override;
    void advance(double seconds);
    double now() const { return m_now; }
    int pendingCount() const { return int(m_tasks.size()); }

private:
    struct Task
    {
        Handle handle;
        double due;
        std::function<void()> run;
    };
    QList<Task> m_tasks;
    double m_now = 0;
    Handle m_next = 0;
};
