#include "app/cards/FormatCheckRun.h"

#include "platform/DeviceWork.h"
#include "support/HangLimit.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

namespace {

using Heard = QList<std::pair<qint64, qint64>>;

// Runs `counting` on a thread of its own while the main thread does not turn, then waits for an answer sent after it:
// every report it sent has been delivered by then.
void countOnAnotherThread(const std::function<void()> &counting)
{
    std::thread(counting).join();
    bool delivered = false;
    DeviceWork::answer([&delivered] { delivered = true; });
    ASSERT_TRUE(waitUntil([&] { return delivered; }));
}

} // namespace

// A check that compares a thousand files while the main thread is busy sends it one report, which reads the newest
// count when it arrives; one that ends within its quiet time sends none.
TEST(FormatCheckRun, OneReportAtATimeAndNoneWithinTheQuietTime)
{
    QObject receiver;
    Heard heard;
    const auto report = [&heard](qint64 done, qint64 total) { heard.append({done, total}); };
    auto told = std::make_shared<FormatCheckRun>(&receiver, report, nullptr, std::stop_token{}, FormatCheckRun::Timing{0, 0});
    countOnAnotherThread([told] {
        for (int i = 1; i <= 1000; ++i)
            told->compared(i, 1000);
    });
    EXPECT_EQ(heard, (Heard{{1000, 1000}}));
    // Passed, it makes way for the erase.
    countOnAnotherThread([told] { EXPECT_TRUE(told->pass()); });
    EXPECT_EQ(heard, (Heard{{1000, 1000}, {0, 0}}));

    heard.clear();
    auto quiet =
        std::make_shared<FormatCheckRun>(&receiver, report, nullptr, std::stop_token{}, FormatCheckRun::Timing{3'600'000, 0});
    countOnAnotherThread([quiet] {
        for (int i = 1; i <= 1000; ++i)
            quiet->compared(i, 1000);
    });
    countOnAnotherThread([quiet] { EXPECT_TRUE(quiet->pass()); });
    EXPECT_TRUE(heard.isEmpty());
}

// The user may stop the erase until the format is asked, and only then: stopped before the check passed, it never
// passes; stopped after it passed (while the copies are looked at again), the format is never asked; once the format
// is asked, a stop is refused and the main thread hears that the erase is past stopping. A quit stops it too, and
// keeps the format from being asked.
TEST(FormatCheckRun, AStopBeforeTheFormatIsAskedKeepsTheEraseFromStarting)
{
    QObject receiver;
    Heard heard;
    const auto report = [&heard](qint64 done, qint64 total) { heard.append({done, total}); };
    const FormatCheckRun::Timing now{0, 0};

    auto stopped = std::make_shared<FormatCheckRun>(&receiver, report, nullptr, std::stop_token{}, now);
    EXPECT_FALSE(stopped->stopped());
    EXPECT_TRUE(stopped->stop());
    EXPECT_TRUE(stopped->stopped());
    EXPECT_TRUE(stopped->stopToken().stop_requested()) << "the check waiting on a read hears the stop at once";
    EXPECT_FALSE(stopped->pass());
    EXPECT_FALSE(stopped->formatAsked());
    countOnAnotherThread([stopped] { stopped->compared(1, 2); });
    EXPECT_TRUE(heard.isEmpty()) << "a stopped check tells nothing more";

    int erasing = 0;
    const auto toldErasing = [&erasing] { ++erasing; };
    auto lookingAgain = std::make_shared<FormatCheckRun>(&receiver, report, nullptr, std::stop_token{}, now, toldErasing);
    EXPECT_TRUE(lookingAgain->pass());
    EXPECT_TRUE(lookingAgain->stop()) << "refused while the copies are looked at again";
    EXPECT_TRUE(lookingAgain->stopToken().stop_requested()) << "the look again hears the stop at once";
    countOnAnotherThread([lookingAgain] { EXPECT_FALSE(lookingAgain->formatAsked()); });
    EXPECT_EQ(erasing, 0);

    auto passed = std::make_shared<FormatCheckRun>(&receiver, report, nullptr, std::stop_token{}, now, toldErasing);
    countOnAnotherThread([passed] {
        EXPECT_TRUE(passed->pass());
        EXPECT_TRUE(passed->formatAsked());
    });
    EXPECT_EQ(erasing, 1) << "the main thread never heard that the format was asked";
    EXPECT_FALSE(passed->stop());
    EXPECT_FALSE(passed->stopped());
    EXPECT_FALSE(passed->stopToken().stop_requested());

    std::stop_source quit;
    auto quitting = std::make_shared<FormatCheckRun>(&receiver, report, nullptr, quit.get_token(), now);
    EXPECT_FALSE(quitting->stopToken().stop_requested());
    EXPECT_TRUE(quitting->pass());
    quit.request_stop();
    EXPECT_TRUE(quitting->stopped());
    EXPECT_TRUE(quitting->stopToken().stop_requested());
    EXPECT_FALSE(quitting->formatAsked());
}

// A card another program holds is asked again before the check (from where the user had it) and after it passed (for
// the erase): the main thread hears of each wait once, of its end before the check as a report of nothing compared,
// and the user may stop the asking in either, which ends the wait at once through the check's stop. A quit ends it
// too.
TEST(FormatCheckRun, ABusyCardIsToldOncePerWaitAndItsAskingMayBeStoppedInEither)
{
    const FormatCheckRun::Timing now{0, 0};
    for (const bool stopAfterThePass : {false, true}) {
        SCOPED_TRACE(stopAfterThePass ? "stopped after the pass" : "stopped before the check");
        QObject receiver;
        Heard heard;
        int toldBusy = 0;
        auto run = std::make_shared<FormatCheckRun>(
            &receiver, [&heard](qint64 done, qint64 total) { heard.append({done, total}); },
            [&toldBusy] { ++toldBusy; }, std::stop_token{}, now);
        countOnAnotherThread([run] {
            for (int answer = 0; answer < 3; ++answer)
                run->cardBusy();
        });
        EXPECT_EQ(toldBusy, 1);
        if (stopAfterThePass) {
            countOnAnotherThread([run] { run->cardFree(); });
            EXPECT_EQ(heard, (Heard{{0, 0}})) << "the wait before the check never ended on screen";
            countOnAnotherThread([run] {
                EXPECT_TRUE(run->pass());
                run->cardBusy();
                run->cardBusy();
            });
            EXPECT_EQ(toldBusy, 2) << "the wait for the erase was not told";
        }
        EXPECT_FALSE(run->stopToken().stop_requested());
        EXPECT_TRUE(run->stop());
        EXPECT_TRUE(run->stopToken().stop_requested()) << "the wait goes on after Stop";
        EXPECT_TRUE(run->stopped());
        EXPECT_FALSE(run->stop()) << "stopped twice";
        EXPECT_FALSE(run->pass()) << "passed after the user stopped";
        EXPECT_FALSE(run->formatAsked()) << "formatted after the user stopped";
    }

    std::stop_source quit;
    QObject receiver;
    auto quitting = std::make_shared<FormatCheckRun>(&receiver, [](qint64, qint64) {}, nullptr, quit.get_token(), now);
    ASSERT_TRUE(quitting->pass());
    quit.request_stop();
    EXPECT_TRUE(quitting->stopToken().stop_requested());
}
