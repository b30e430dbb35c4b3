#include "platform/DeviceWork.h"

#include "platform/Log.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace {

// Every pool's running jobs, so that the end of the process can tell whether anything still runs.
struct Census
{
    std::mutex mutex;
    std::condition_variable_any changed; // the "any" kind relocks in our code, where ThreadSanitizer sees it
    int running = 0;
};

Census &census()
{
    // Let go of on purpose: a job left behind may still count itself out while the process ends.
    static Census *const instance = new Census;
    return *instance;
}

void countJob(int delta)
{
    Census &all = census();
    {
        std::lock_guard lock(all.mutex);
        all.running += delta;
    }
    all.changed.notify_all();
}

// Answers delivered in one turn of the main thread's loop, at most. An offload of small files answers several times a
// file, hundreds of files a second, and the thumbnails of the grid following it one answer a picture, through the same
// queue: a turn that paints the window takes a frame or two, and at 8 a turn the pictures trailed the copy by a screen.
constexpr int answersPerTurn = 32;

// Answers on their way to the main thread. They cross under a lock of our own rather than inside posted events: Qt
// queues, counts and lets go of a posted call inside its own library, where ThreadSanitizer sees neither the lock nor
// the count, so an answer carried in the call itself looks unsynchronised there (made on the pool's thread, run on the
// main thread, let go of on whichever drops the call last). The call that wakes the main thread carries nothing.
class Answers final : public QObject
{
    Q_OBJECT

public:
    static Answers &instance()
    {
        // Let go of on purpose, like the census; made on whichever thread answers first and handed to the main one.
        static Answers *const desk = [] {
            auto *made = new Answers;
            made->moveToThread(QCoreApplication::instance()->thread());
            return made;
        }();
        return *desk;
    }

    void post(std::function<void()> answer)
    {
        bool wake = false;
        {
            const std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(answer));
            wake = !std::exchange(m_wakeOnItsWay, true);
        }
        m_arrived.notify_all();
        if (wake)
            QMetaObject::invokeMethod(this, "deliver", Qt::QueuedConnection);
    }

    // A few answers a turn. A copy answers after every chunk and every file; one answer a turn, where a turn that
    // paints the window takes a frame, left the answers of a fast copy queued by the thousand, and whatever came
    // behind them (a thumbnail, the run's end) seconds late. A few, not all: a long queue of answers must not hold
    // the window's frames either. Before each answer, a wake-up for those behind it is on its way, so that an answer
    // that turns the loop itself (a dialog) does not hold them up: they arrive inside it, in their order.
    Q_INVOKABLE void deliver()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_wakeOnItsWay = false; // this one
        }
        for (int delivered = 0; delivered < answersPerTurn; ++delivered) {
            std::function<void()> answer;
            bool wake = false;
            {
                const std::lock_guard lock(m_mutex);
                if (m_queue.empty())
                    return;
                answer = std::move(m_queue.front());
                m_queue.pop_front();
                wake = !m_queue.empty() && !std::exchange(m_wakeOnItsWay, true);
            }
            if (wake)
                QMetaObject::invokeMethod(this, "deliver", Qt::QueuedConnection);
            answer();
        }
    }

    // Waits for the next answer and delivers it. A wake-up already on its way for the others stays on its way, and
    // finds the queue emptier or empty.
    void deliverNext()
    {
        std::function<void()> answer;
        {
            std::unique_lock lock(m_mutex);
            m_arrived.wait(lock, [this] { return !m_queue.empty(); });
            answer = std::move(m_queue.front());
            m_queue.pop_front();
        }
        answer();
    }

    int waiting()
    {
        const std::lock_guard lock(m_mutex);
        return int(m_queue.size());
    }

private:
    std::mutex m_mutex;
    std::condition_variable_any m_arrived; // the "any" kind relocks in our code, where ThreadSanitizer sees it
    std::deque<std::function<void()>> m_queue;
    bool m_wakeOnItsWay = false; // a call of deliver() is posted and has not begun
};

} // namespace

// Shared with the pool's threads, so that a pool let go of while a job hangs stays valid for that job.
struct DeviceWork::State
{
    QString name;
    int maxThreads = 1;
    std::mutex mutex;
    std::condition_variable_any changed; // the "any" kind relocks in our code, where ThreadSanitizer sees it
    std::deque<std::function<void()>> queue;
    int threads = 0; // started and not yet ended
    int running = 0; // of which run a job now
    std::stop_source stop;
};

DeviceWork::DeviceWork(Options options)
    : m_state(std::make_shared<State>()), m_lastWaitMsecs(options.lastWaitMsecs)
{
    m_state->name = options.name;
    m_state->maxThreads = std::max(1, options.maxThreads);
}

DeviceWork::~DeviceWork()
{
    if (!m_finished)
        (void)finish(m_lastWaitMsecs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(m_lastWaitMsecs));
}

DeviceWork &DeviceWork::shared()
{
    // Never destroyed: the end of the process waits for its jobs within its budget, or leaves without them.
    static DeviceWork *const instance = new DeviceWork({QStringLiteral("shared device work"), 16, 0});
    return *instance;
}

bool DeviceWork::waitForAllJobs(QDeadlineTimer deadline)
{
    Census &all = census();
    std::unique_lock lock(all.mutex);
    const auto idle = [&all] { return all.running == 0; };
    if (deadline.isForever()) {
        all.changed.wait(lock, idle);
        return true;
    }
    return all.changed.wait_until(lock, deadline.deadline<std::chrono::steady_clock>(), idle);
}

int DeviceWork::runningJobs()
{
    Census &all = census();
    std::lock_guard lock(all.mutex);
    return all.running;
}

int DeviceWork::waitingAnswers()
{
    return Answers::instance().waiting();
}

std::stop_token DeviceWork::stopToken() const
{
    return m_state->stop.get_token();
}

bool DeviceWork::stopRequested() const
{
    return m_state->stop.stop_requested();
}

void DeviceWork::requestStop()
{
    m_state->stop.request_stop();
}

void DeviceWork::post(std::function<void()> job)
{
    State &state = *m_state;
    std::unique_lock lock(state.mutex);
    if (state.stop.stop_requested())
        return;
    state.queue.push_back(std::move(job));
    if (state.threads - state.running >= int(state.queue.size()) || state.threads >= state.maxThreads)
        return; // a thread of the pool takes it up
    ++state.threads;
    lock.unlock();
    try {
        std::thread(serve, m_state).detach();
    } catch (const std::system_error &error) {
        // The threads already running work the queue off; with none, the job waits for the next one posted.
        lock.lock();
        --state.threads;
        qCCritical(Log::app, "No thread for %s: %s", qUtf8Printable(state.name), error.what());
    }
}

void DeviceWork::serve(std::shared_ptr<State> state)
{
    std::unique_lock lock(state->mutex);
    while (!state->queue.empty()) {
        std::function<void()> job = std::move(state->queue.front());
        state->queue.pop_front();
        ++state->running;
        lock.unlock();
        countJob(1);
        job();
        // The job's captures go here, off the lock, before the job counts as ended.
        job = nullptr;
        countJob(-1);
        lock.lock();
        --state->running;
        state->changed.notify_all();
    }
    --state->threads;
    state->changed.notify_all();
}

bool DeviceWork::finish(QDeadlineTimer deadline)
{
    m_finished = true;
    State &state = *m_state;
    state.stop.request_stop();
    std::deque<std::function<void()>> dropped;
    std::unique_lock lock(state.mutex);
    dropped.swap(state.queue);
    const auto ended = [&state] { return state.running == 0; };
    bool done = deadline.isForever()
                    ? (state.changed.wait(lock, ended), true)
                    : state.changed.wait_until(lock, deadline.deadline<std::chrono::steady_clock>(), ended);
    if (!done)
        qCWarning(Log::app, "%d job(s) of %s still running; leaving them behind", state.running,
                  qUtf8Printable(state.name));
    lock.unlock();
    // Dropped jobs let go of what they hold (a promise cancels its future) off the lock.
    dropped.clear();
    return done;
}

void DeviceWork::postAnswer(std::function<void()> deliver)
{
    if (QCoreApplication::instance())
        Answers::instance().post(std::move(deliver));
}

void DeviceWork::deliverNextAnswer()
{
    Answers::instance().deliverNext();
}

int DeviceWork::running() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->running;
}

int DeviceWork::queued() const
{
    std::lock_guard lock(m_state->mutex);
    return int(m_state->queue.size());
}

#include "DeviceWork.moc"
