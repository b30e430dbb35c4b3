/*
 * Runs the support prompt through its whole life on a clock the test sets by hand and a settings
 * file in a temporary directory. Each test builds up clean offloads, moves the clock and asks
 * showIfDue whether the prompt is due, then answers it with choose. Rebuilding the store on the
 * same file shows that the counts and answers outlast the process.
 */
#include "app/support/SupportPrompt.h"
#include "stores/DefaultsStore.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QDateTime start = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);

struct Rig
{
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Orvel.conf"));
    std::unique_ptr<DefaultsStore> defaults = std::make_unique<DefaultsStore>(path);
    QDateTime clock = start;
    // Stays the last member: make() uses the defaults built above it, and destruction in reverse
    // order drops the store before the defaults it points to, and the directory last.
    std::unique_ptr<SupportPromptStore> store = make();

    std::unique_ptr<SupportPromptStore> make()
    {
        // The lambda reads the clock at each call, so a test moves time just by assigning to it.
        // It captures this, so a Rig must stay where it was built.
        return std::make_unique<SupportPromptStore>(defaults.get(), [this] { return clock; });
    }
    // Quits and starts again.
    void restart()
    {
        // The store holds a plain pointer to the defaults, so it has to go before them.
        store.reset();
        defaults.reset(); // its last write lands before the next launch reads the file
        defaults = std::make_unique<DefaultsStore>(path);
        store = make();
    }
    // Adds to the count already in the state, so calls build up: 2 and then 1 make the three that
    // the first test needs.
    void cleanOffloads(qint64 count)
    {
        SupportPromptState state = store->state();
        state.successfulOffloads += count;
        store->setState(state);
        store->save();
    }
};

TEST(SupportPrompt, AsksOnlyAfterAWeekAndThreeCleanOffloadsAndNeverWhileBusy)
{
    Rig rig;
    EXPECT_EQ(rig.store->state().firstLaunch, start);
    rig.cleanOffloads(2);
    // Eight days are long enough, so the refusal comes from having only two offloads.
    rig.clock = start.addDays(8);
    EXPECT_FALSE(SupportPrompt::showIfDue(*rig.store, rig.clock, false));
    rig.cleanOffloads(1);
    // Now the offloads suffice and the time is one second short; the exact minimum below is
    // already enough.
    rig.clock = start.addSecs(SupportPrompt::minimumSecondsSinceFirstLaunch - 1);
    EXPECT_FALSE(SupportPrompt::showIfDue(*rig.store, rig.clock, false));
    rig.clock = start.addSecs(SupportPrompt::minimumSecondsSinceFirstLaunch);
    EXPECT_FALSE(SupportPrompt::showIfDue(*rig.store, rig.clock, true));
    QSignalSpy showing(rig.store.get(), &SupportPromptStore::isShowingChanged);
    EXPECT_TRUE(SupportPrompt::showIfDue(*rig.store, rig.clock, false));
    EXPECT_TRUE(rig.store->isShowing());
    EXPECT_EQ(showing.size(), 1);
    EXPECT_EQ(rig.store->state().timesShown, 1);
    // Shown once is enough until answered.
    EXPECT_FALSE(SupportPrompt::showIfDue(*rig.store, rig.clock, false));
}

TEST(SupportPrompt, MaybeLaterWaitsThirtyDaysFromTheLastAnswer)
{
    Rig rig;
    rig.cleanOffloads(5);
    rig.clock = start.addDays(10);
    ASSERT_TRUE(SupportPrompt::showIfDue(*rig.store, rig.clock, false));
    rig.store->choose(SupportPromptChoice::later);
    EXPECT_FALSE(rig.store->isShowing());
    // Answered on day 10, so the next ask is 10 + 30 = day 40.
    EXPECT_EQ(rig.store->state().nextAskDate, start.addDays(40));

    rig.restart();
    rig.clock = start.addDays(40).addSecs(-1);
    EXPECT_FALSE(SupportPrompt::showIfDue(*rig.store, rig.clock, false));
    rig.clock = start.addDays(40);
    ASSERT_TRUE(SupportPrompt::showIfDue(*rig.store, rig.clock, false));
    // The prompt appears on day 40 but is answered on day 41. The next date is 41 + 30 = day 71,
    // which shows that the wait counts from the answer and not from the showing.
    rig.clock = rig.clock.addDays(1);
    rig.store->choose(SupportPromptChoice::later);
    EXPECT_EQ(rig.store->state().nextAskDate, start.addDays(71));
    EXPECT_EQ(rig.store->state().timesShown, 2);

    rig.restart();
    rig.clock = start.addDays(71);
    ASSERT_TRUE(SupportPrompt::showIfDue(*rig.store, rig.clock, false));
    rig.store->choose(SupportPromptChoice::later);
    // Three times is the most it ever asks.
    rig.restart();
    // Day 200 is well past the thirty days after the third answer, so it is the number of showings
    // that refuses here, not the date.
    rig.clock = start.addDays(200);
    EXPECT_FALSE(SupportPrompt::showIfDue(*rig.store, rig.clock, false));
}

TEST(SupportPrompt, SupportAndDontAskAgainEndTheAskingForGood)
{
    for (const SupportPromptChoice choice : {SupportPromptChoice::support, SupportPromptChoice::never}) {
        Rig rig;
        rig.cleanOffloads(3);
        rig.clock = start.addDays(7);
        ASSERT_TRUE(SupportPrompt::showIfDue(*rig.store, rig.clock, false));
        int tipJarOpened = 0;
        rig.store->choose(choice, [&tipJarOpened] { ++tipJarOpened; });
        // The callback has already run when choose returns, and only for the choice to support.
        EXPECT_EQ(tipJarOpened, choice == SupportPromptChoice::support ? 1 : 0);
        EXPECT_FALSE(rig.store->isShowing());
        rig.restart();
        EXPECT_TRUE(rig.store->state().neverAskAgain);
        // Far beyond a thirty-day wait, so a refusal here can't be a postponement like the one
        // after "later".
        rig.clock = start.addDays(400);
        EXPECT_FALSE(SupportPrompt::showIfDue(*rig.store, rig.clock, false));
    }
}

} // namespace
