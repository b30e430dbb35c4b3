#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <stop_token>

// One erase's last re-check, shared by the thread that runs it and the main thread that follows it. The checking
// thread tells how far its comparing has gone; the main thread hears of it only once the check has taken longer than
// `quietMsecs`, and then at most once every `gapMsecs`, never with more than one report on its way, so that a fast
// check says nothing and a slow one cannot flood the event loop. The user may stop the erase until the format is
// asked: while the card is unmounted and held, while it is checked, while the copies are looked at again, and while a
// card that another program holds is asked to let go. Stopped, the erase is never started: the check and the look
// again answer at once, whatever read is under way, and the card is given back as the user had it. Once the format is
// asked nothing stops it, and the main thread hears of that.
class FormatCheckRun : public std::enable_shared_from_this<FormatCheckRun>
{
public:
    // Called on the main thread with the newest count, while `receiver` lives; with 0 of 0 once a check that told its
    // count has passed, and once a busy card let go before the check.
    using Report = std::function<void(qint64 compared, qint64 total)>;

    struct Timing
    {
        qint64 quietMsecs = 1000;
        qint64 gapMsecs = 33;
    };

    // `busy`: called on the main thread, while `receiver` lives, once another program was found holding the card,
    // at either of the erase's unmounts (from where the user had it, before the check; for the erase, after it).
    // `erasing`: called on the main thread, while `receiver` lives, once the format was asked.
    FormatCheckRun(QObject *receiver, Report report, std::function<void()> busy, std::stop_token quit, Timing timing,
                   std::function<void()> erasing = {});

    // The checking thread's side; one thread at a time.
    void compared(qint64 done, qint64 total);
    // The user stopped the check or the asking of a busy card, or the application is quitting.
    bool stopped() const;
    // Requested once stopped(): the check answers at once, whatever read is under way, and a busy card is asked no
    // more.
    std::stop_token stopToken() const { return m_stop.get_token(); }
    // The check found the card still ready: true unless the user stopped it first. The user may still stop the erase
    // until formatAsked().
    bool pass();
    // Right before the format is asked: true unless the user or the quit stopped the erase first; stop() fails from
    // then on.
    bool formatAsked();
    // Another program holds the card the erase unmounts: it is asked again to let go until the user stops that.
    void cardBusy();
    // The card the erase waited for let go of (it was unmounted): the wait is over, and the main thread hears of it
    // as a report of nothing compared.
    void cardFree();

    // The main thread's side: true when the format had not been asked, so nothing will be erased. A busy card is
    // asked no more; the card is left as the user had it (mounted again writable when the erase had unmounted it), and
    // the erase's outcome says what came of it.
    bool stop();

private:
    enum State { checking, passed, erasing, stoppedByUser };

    void deliver();

    const QPointer<QObject> m_receiver;
    const Report m_report;
    const std::function<void()> m_busy;
    const std::function<void()> m_erasing;
    const std::stop_token m_quit;
    const Timing m_timing;
    QElapsedTimer m_started;
    qint64 m_lastSentMsecs = 0; // checking thread only
    std::atomic<int> m_state = checking;
    std::atomic<qint64> m_done = 0;
    std::atomic<qint64> m_total = 0;
    std::atomic<bool> m_onItsWay = false;
    std::atomic<bool> m_waiting = false; // a busy card is asked again
    // Asked by the user's stop, and by the application's quitting.
    struct Relay
    {
        std::stop_source to;
        void operator()() { to.request_stop(); }
    };
    std::stop_source m_stop;
    std::stop_callback<Relay> m_quitting{m_quit, Relay{m_stop}};
};
