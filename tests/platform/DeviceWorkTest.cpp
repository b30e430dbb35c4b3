#include "platform/DeviceWork.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QSemaphore>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

namespace {

// A job that holds its thread as a read on a dead device does, until the test lets it go.
struct Hang
{
    std::shared_ptr<QSemaphore> started = std::make_shared<QSemaphore>();
    std::shared_ptr<QSemaphore> release = std::make_shared<QSemaphore>();

    auto job() const
    {
        return [started = started, release = release] {
            started->release();
            release->acquire();
        };
    }
};

// Turns the loop until nothing posted is left to deliver.
void deliverPosted()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace

// The end of a pool is bounded: a job that never comes back is left behind, jobs not started yet are dropped (a
// future of one is cancelled), and the process-wide count tells that something still runs until the hung job ends.
TEST(DeviceWork, FinishingLeavesAHungJobBehindAndDropsWhatWaited)
{
    Hang hang;
    bool droppedRan = false;
    QFuture<int> dropped;
    {
        DeviceWork work({QStringLiteral("test"), 1, 0});
        work.start(hang.job());
        hang.started->acquire();
        dropped = work.future([&droppedRan] {
            droppedRan = true;
            return 1;
        });
        EXPECT_EQ(work.queued(), 1);
        EXPECT_FALSE(work.finish(QDeadlineTimer(0))) << "finished while a job hung";
        EXPECT_TRUE(work.stopRequested());
        EXPECT_EQ(work.queued(), 0);
        EXPECT_EQ(work.running(), 1);
        // Work after the end is refused.
        work.start([&droppedRan] { droppedRan = true; });
        EXPECT_EQ(work.queued(), 0);
    } // the pool goes while its job still hangs
    EXPECT_TRUE(dropped.isCanceled());
    EXPECT_GE(DeviceWork::runningJobs(), 1);
    EXPECT_FALSE(DeviceWork::waitForAllJobs(QDeadlineTimer(0)));

    hang.release->release();
    EXPECT_TRUE(DeviceWork::waitForAllJobs(QDeadlineTimer::Forever));
    EXPECT_FALSE(droppedRan);
}

// A pool whose jobs use their owner's members is never let go of under a running one: its end waits, without a bound,
// for the job to see the stop and finish what it does after it.
TEST(DeviceWork, APoolWithoutABoundOnItsLastWaitGoesOnlyAfterItsRunningJobHasEnded)
{
    Hang hang;
    auto ended = std::make_shared<std::atomic<bool>>(false);
    {
        DeviceWork work({QStringLiteral("test"), 1, DeviceWork::untilEnded});
        work.start([started = hang.started, stop = work.stopToken(), ended] {
            started->release();
            std::mutex mutex;
            std::condition_variable_any never;
            std::unique_lock lock(mutex);
            never.wait(lock, stop, [] { return false; });
            lock.unlock();
            // What a stage does after the stop: the owner's members are still there for it.
            ended->store(true);
        });
        hang.started->acquire();
    }
    EXPECT_TRUE(ended->load()) << "the pool went while its job still ran";
    EXPECT_EQ(DeviceWork::runningJobs(), 0);
}

// A pool runs at most its width of jobs at once, the others in the order given, and every one of them before its end.
TEST(DeviceWork, RunsNoMoreThanItsWidthAndTheRestInOrder)
{
    Hang first;
    std::vector<int> order; // written by the one thread of the pool, read after finish() waited for it
    DeviceWork work({QStringLiteral("test"), 1, 0});
    work.start(first.job());
    first.started->acquire();
    for (int i = 0; i < 5; ++i)
        work.start([&order, i] { order.push_back(i); });
    EXPECT_EQ(work.running(), 1);
    EXPECT_EQ(work.queued(), 5) << "a second thread took a job";
    QSemaphore last;
    work.start([&last] { last.release(); });
    first.release->release();
    last.acquire();
    EXPECT_TRUE(work.finish(QDeadlineTimer::Forever));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

// An answer reaches the main thread on a later turn of the loop, and not at all once its receiver is gone or the
// pool has stopped.
TEST(DeviceWork, AnswersArriveLaterAndOnlyWhileTheirReceiverAndPoolLast)
{
    struct Case
    {
        const char *name;
        bool dropReceiver;
        bool stopPool;
        bool delivered;
    };
    for (const Case &c : {Case{"kept", false, false, true}, Case{"receiver gone", true, false, false},
                          Case{"pool stopped", false, true, false}}) {
        SCOPED_TRACE(c.name);
        DeviceWork work({QStringLiteral("test"), 2, 0});
        auto receiver = std::make_unique<QObject>();
        Hang gate;
        std::vector<int> answers;
        work.run(receiver.get(), [gate = gate.job()] {
            gate();
            return 7;
        }, [&answers](int value) { answers.push_back(value); });
        gate.started->acquire();
        if (c.dropReceiver)
            receiver.reset();
        if (c.stopPool)
            work.requestStop();
        gate.release->release();
        // The job ends and posts (or not); the pool's count tells when it has.
        ASSERT_TRUE(DeviceWork::waitForAllJobs(QDeadlineTimer::Forever));
        EXPECT_TRUE(answers.empty()) << "the answer arrived inside the job's thread or before the loop turned";
        deliverPosted();
        EXPECT_EQ(answers, c.delivered ? std::vector<int>{7} : std::vector<int>{});
    }
}

// Answers made on a pool's thread while the main thread is busy delivering earlier ones reach it whole and in the
// order given, text made on the pool's thread included; under ThreadSanitizer nothing of an answer may be touched by
// both threads without an order between them.
TEST(DeviceWork, AnswersMadeWhileOthersAreDeliveredArriveWholeAndInOrder)
{
    const int count = 300;
    DeviceWork work({QStringLiteral("test"), 1, 0});
    QObject receiver;
    QStringList answers;
    for (int i = 0; i < count; ++i) {
        work.run(&receiver, [i] { return QString::number(i).repeated(40); },
                 [&answers](const QString &text) { answers.append(text); });
    }
    while (answers.size() < count)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(answers.at(i), QString::number(i).repeated(40)) << i;
    EXPECT_TRUE(work.finish(QDeadlineTimer::Forever));
}

// Answers that wait for the main thread come a few to each turn of its loop, in their order: a copy that answers after
// every chunk faster than the loop turns (a turn that paints the window takes a frame) does not leave the answers
// behind its own, a thumbnail's or the run's end, waiting a turn for each of them.
TEST(DeviceWork, WaitingAnswersComeAFewToEachTurnInTheirOrder)
{
    const int perTurn = 32; // the most a turn delivers
    const int count = 3 * perTurn + 2;
    DeviceWork work({QStringLiteral("test"), 1, 0});
    QObject receiver;
    std::vector<int> answers;
    QSemaphore lastStarted;
    for (int i = 0; i < count; ++i) {
        work.run(&receiver, [i, count, &lastStarted] {
            if (i == count - 1)
                lastStarted.release();
            return i;
        }, [&answers](int value) { answers.push_back(value); });
    }
    // One thread runs the jobs in order; once the last has started, the pool's count tells when it has posted.
    lastStarted.acquire();
    ASSERT_TRUE(DeviceWork::waitForAllJobs(QDeadlineTimer::Forever));
    for (int turn = 1; turn <= 4; ++turn) {
        QCoreApplication::processEvents();
        EXPECT_EQ(int(answers.size()), std::min(count, turn * perTurn)) << "turn " << turn;
    }
    std::vector<int> inOrder(count);
    std::iota(inOrder.begin(), inOrder.end(), 0);
    EXPECT_EQ(answers, inOrder);
}

// A future's result comes with the answers: waiting for it delivers the answers given before it, in their order, and
// then the result. A watcher that follows one future after another lets go of the earlier ones, finished or not, on
// the main thread; under ThreadSanitizer none of their results may look touched by two threads without an order.
TEST(DeviceWork, AFuturesResultComesWithTheAnswersInTheirOrder)
{
    DeviceWork work({QStringLiteral("test"), 1, 0});
    QObject receiver;
    QStringList order;
    work.run(&receiver, [] { return 1; }, [&order](int) { order.append(QStringLiteral("answer")); });
    QFutureWatcher<std::shared_ptr<const QString>> watcher;
    for (int i = 0; i < 200; ++i)
        watcher.setFuture(work.future([i] { return std::make_shared<const QString>(QString::number(i)); }));
    DeviceWork::waitFor(watcher.future());
    order.append(*watcher.result());
    EXPECT_EQ(order, (QStringList{QStringLiteral("answer"), QStringLiteral("199")}));
    EXPECT_TRUE(work.finish(QDeadlineTimer::Forever));
    deliverPosted();
}

// An answer that turns the loop itself, as a dialog does, does not hold up the answers behind it: they arrive inside
// it, in their order.
TEST(DeviceWork, AnswersBehindOneThatTurnsTheLoopArriveInsideIt)
{
    DeviceWork work({QStringLiteral("test"), 1, 0});
    QObject receiver;
    QStringList order;
    work.run(&receiver, [] { return 0; }, [&order](int) {
        order.append(QStringLiteral("first begins"));
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::sendPostedEvents();
        order.append(QStringLiteral("first ends"));
    });
    QSemaphore lastStarted;
    for (int i = 1; i <= 3; ++i) {
        work.run(&receiver, [i, &lastStarted] {
            if (i == 3)
                lastStarted.release();
            return i;
        }, [&order](int i) { order.append(QString::number(i)); });
    }
    // One thread runs the jobs in order; once the last has started, the pool's count tells when it has posted.
    lastStarted.acquire();
    ASSERT_TRUE(DeviceWork::waitForAllJobs(QDeadlineTimer::Forever));
    deliverPosted();
    EXPECT_EQ(order, (QStringList{QStringLiteral("first begins"), QStringLiteral("1"), QStringLiteral("2"),
                                  QStringLiteral("3"), QStringLiteral("first ends")}));
}

// A generation names the newest request; every answer handed out before it is stale.
TEST(DeviceWork, AGenerationDropsAnswersToEarlierRequests)
{
    WorkGeneration generation;
    const quint64 first = generation.next();
    EXPECT_TRUE(generation.isCurrent(first));
    const quint64 second = generation.next();
    EXPECT_FALSE(generation.isCurrent(first));
    EXPECT_TRUE(generation.isCurrent(second));
}

// A job on another thread sees its generation go stale the moment a newer one is asked for, and its watch outlives the
// owner it came from.
TEST(DeviceWork, AGenerationsWatchTellsAJobElsewhereThatItIsStale)
{
    auto generation = std::make_unique<WorkGeneration>();
    const WorkGeneration::Watch watch = generation->watch(generation->next());
    bool before = false;
    std::thread([&] { before = watch.isCurrent(); }).join();
    EXPECT_TRUE(before);
    (void)generation->next();
    bool after = true;
    std::thread([&] { after = watch.isCurrent(); }).join();
    EXPECT_FALSE(after);
    generation.reset();
    EXPECT_FALSE(watch.isCurrent());
}
