#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <stop_token>
#include <type_traits>

// Work that waits on devices: cards, drives, network folders, and the decoders and listings that read them. Such a job
// may never come back (a card reader pulled mid-read, a network folder that stops answering), so nothing here waits for
// one without a bound, but for the pools made to: those of the stages inside a job, which that job waits for as it
// would join threads of its own, and which are left behind with it. Each pool has a stop request its jobs can follow;
// finish() asks them to stop, drops what has not started and waits until a deadline, and jobs still running then are
// left behind on their own threads instead of being joined. Answers reach the main thread on a later turn of its loop,
// and not at all once their receiver is gone or the pool has stopped.
//
// A pool never holds an idle thread: its threads end as soon as its queue is empty, so a pool with nothing left to do
// holds nothing up at the end of the process.
class DeviceWork
{
public:
    struct Options
    {
        QString name;                    // for the log
        int maxThreads = 4;              // jobs running at once; the others wait in order
        int lastWaitMsecs = 1000;        // what the destructor waits when finish() was not called
    };
    // A last wait without a bound, for a pool whose jobs use their owner's members: the owner is never freed under a
    // running job. Only for work that something longer-lived bounds (the stages of a copy, within its run).
    static constexpr int untilEnded = -1;

    explicit DeviceWork(Options options);
    // Finishes within the options' last wait unless finish() came first. Never called from one of its own jobs.
    ~DeviceWork();

    DeviceWork(const DeviceWork &) = delete;
    DeviceWork &operator=(const DeviceWork &) = delete;

    // The pool for work that belongs to no longer-lived owner: a copy's run, a preview, a report, the desktop files.
    // It is never stopped; its jobs follow stop requests of their own.
    static DeviceWork &shared();

    // Waits until no job of any pool runs, or until the deadline: the end of the process asks whether it may leave
    // in the ordinary way or must go without waiting for a device that stopped answering.
    [[nodiscard]] static bool waitForAllJobs(QDeadlineTimer deadline);
    // Jobs of every pool that run now.
    static int runningJobs();
    // Answers handed to the main thread and not yet delivered: for tests and measurements.
    static int waitingAnswers();

    // Runs `work` with nothing coming back. Once the pool has stopped, new work is dropped.
    template<typename Work>
    void start(Work work)
    {
        post(std::function<void()>([shared = std::make_shared<Work>(std::move(work))] { (*shared)(); }));
    }

    // Runs `work` and hands its result to `apply` on the main thread, unless `receiver` is gone or the pool has
    // stopped by then. The answer always arrives on a later turn of the loop, never inside the caller.
    template<typename Work, typename Apply>
    void run(QObject *receiver, Work work, Apply apply)
    {
        using Result = std::invoke_result_t<Work &>;
        start([self = QPointer<QObject>(receiver), stop = stopToken(), work = std::move(work),
               apply = std::move(apply)]() mutable {
            Result result = work();
            if (stop.stop_requested())
                return;
            // The receiver is looked at on the main thread.
            answer([self, stop, apply = std::move(apply), result = std::move(result)]() mutable {
                if (self && !stop.stop_requested())
                    apply(std::move(result));
            });
        });
    }

    // Runs `work` for a caller that follows a future. Work dropped before it started cancels the future. The result
    // crosses to the main thread with the answers, and the future takes it and finishes there: made, read and let go
    // of on one thread behind the answers' lock, instead of inside Qt's futures, whose locks and counts
    // ThreadSanitizer cannot see. A main thread that must wait for one (a test, a measurement) uses waitFor().
    template<typename Work>
    auto future(Work work) -> QFuture<std::invoke_result_t<Work &>>
    {
        using Result = std::invoke_result_t<Work &>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> result = promise->future();
        promise->start();
        start([promise = std::move(promise), work = std::move(work)]() mutable {
            // The answer holds the only promise from here on; dropped undelivered (no application), it cancels.
            if constexpr (std::is_void_v<Result>) {
                work();
                answer([promise = std::move(promise)] { promise->finish(); });
            } else {
                answer([promise = std::move(promise), made = work()]() mutable {
                    promise->addResult(std::move(made));
                    promise->finish();
                });
            }
        });
        return result;
    }

    // Waits on the main thread until a future of future() has finished, delivering the answers that arrive meanwhile
    // in their order, its own among them. For tests and measurements: the event loop never waits.
    template<typename Result>
    static void waitFor(const QFuture<Result> &future)
    {
        while (!future.isFinished())
            deliverNextAnswer();
    }

    // Jobs look at this between steps; a job that cannot (a read blocked in the kernel) is left behind at the end.
    std::stop_token stopToken() const;
    bool stopRequested() const;
    void requestStop();

    // Asks every job to stop, drops those that have not started, and waits for the running ones until the deadline.
    // True when every job has ended; otherwise those still running keep their threads and are never waited for again.
    bool finish(QDeadlineTimer deadline);

    // Jobs of this pool that run now, and jobs waiting for a thread.
    int running() const;
    int queued() const;

    // Hands `deliver` to the main thread, which runs it on a later turn of its loop; answers run in the order given,
    // whichever thread gives them. Once the application is gone, nothing is delivered.
    template<typename Deliver>
    static void answer(Deliver deliver)
    {
        postAnswer(std::function<void()>([shared = std::make_shared<Deliver>(std::move(deliver))] { (*shared)(); }));
    }

private:
    struct State;
    void post(std::function<void()> job);
    static void postAnswer(std::function<void()> deliver);
    static void deliverNextAnswer();
    static void serve(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
    int m_lastWaitMsecs;
    bool m_finished = false;
};

// Which of the answers on their way is the newest one asked for: an older one describes something since replaced and
// is dropped. Asked for and looked at on the main thread; a job on another thread that wants to give up early once it
// is stale takes a Watch, which holds nothing of the owner.
class WorkGeneration
{
public:
    // Starts a new generation: every answer handed out before is stale from now on.
    quint64 next() { return m_current->fetch_add(1, std::memory_order_relaxed) + 1; }
    bool isCurrent(quint64 generation) const { return generation == current(); }
    quint64 current() const { return m_current->load(std::memory_order_relaxed); }

    // Whether one generation is still the newest, from any thread.
    class Watch
    {
    public:
        bool isCurrent() const { return m_current->load(std::memory_order_relaxed) == m_generation; }
        quint64 generation() const { return m_generation; }

    private:
        friend class WorkGeneration;
        Watch(std::shared_ptr<const std::atomic<quint64>> current, quint64 generation)
            : m_current(std::move(current)), m_generation(generation)
        {
        }
        std::shared_ptr<const std::atomic<quint64>> m_current;
        quint64 m_generation;
    };
    Watch watch(quint64 generation) const { return Watch(m_current, generation); }

private:
    std::shared_ptr<std::atomic<quint64>> m_current = std::make_shared<std::atomic<quint64>>(0);
};
