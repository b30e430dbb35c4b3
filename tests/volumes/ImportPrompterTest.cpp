/*
 * Takes an ImportPrompter from a mounted card to a prompt that is shown, queued or refused. The
 * fixture supplies a stubbed judging, a clock moved by hand and a fake host, and records what
 * would be presented. A card given to cardMounted is judged on another thread; the decision comes
 * back through a callback, and mount() waits for it. Log lines are compared word for word, because
 * they tell which of several refusals took place. The last two tests check static functions and
 * need no prompter.
 */
#include "volumes/ImportPrompter.h"

#include "FakeImportHost.h"
#include "LogCapture.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <semaphore>

using ImportPromptPolicy::Reason;
using ImportPromptPolicy::Verdict;
using namespace std::chrono_literals;

namespace {

CardVolume card(const char *path, const char *name, std::optional<QString> uuid = std::nullopt)
{
    return {QString::fromUtf8(path), QString::fromUtf8(name), std::move(uuid)};
}

// What the judging lambda reads and counts is declared before prompter, so it is built before the
// prompter and destroyed after it. Keep that order when adding members the lambda uses.
class ImportPrompterTest : public ::testing::Test
{
protected:
    ImportPrompterTest()
        : prompter(false, nullptr,
                   [this](const CardVolume &c, const QStringList &, const QSet<QString> &, std::stop_token) {
                       ++evaluations;
                       // A card whose device hangs: its judging waits at the gate until the test opens it.
                       if (c.url.startsWith(u"/media/u/HANG")) {
                           const int now = ++hung;
                           // Raises mostHung to this thread's count without losing a higher one
                           // from another thread: a failed exchange reloads seen, and the loop
                           // tests again. If 4 was stored first, the thread that counted 3 reads 4
                           // and stops.
                           for (int seen = mostHung; now > seen && !mostHung.compare_exchange_weak(seen, now);) {
                           }
                           gate.acquire();
                           --hung;
                       }
                       // A path without an entry in verdicts gets a prompt. The second value is
                       // false for the name SSD alone, which makes title() say drive instead of
                       // card. The hash has no lock, so a test changes it only while no judging
                       // runs.
                       return ImportPrompter::Evaluation{verdicts.value(c.url, Verdict::prompt()), c.name != u"SSD"};
                   },
                   [this] { return now; })
    {
        prompter.setModel(&host);
        prompter.presentOverride = [this](const CardVolume &c) { presented.append(c.url); };
    }

    ~ImportPrompterTest() override
    {
        // No judging thread may outlive the gate it waits at.
        gate.release(ImportPrompter::judgingWidth);
        // Members are destroyed after this body, so the wait has to be here: a judging still
        // running would touch them. It also covers a test that a failed ASSERT ended early.
        EXPECT_TRUE(waitUntil([&] { return prompter.judgingsAlive() == 0; }));
    }

    // Hands the card over as a new mount and waits for the decision; nothing when no evaluation ran.
    std::optional<bool> mount(const CardVolume &c, bool mounted = true)
    {
        // With mounted false the host never lists the card, so it looks removed by the time its
        // verdict arrives.
        if (mounted && !host.cards.contains(c))
            host.cards.append(c);
        std::optional<bool> result;
        bool done = false;
        prompter.cardMounted(c, false, [&](bool prompted) {
            result = prompted;
            done = true;
        });
        EXPECT_TRUE(waitUntil([&] { return done; }));
        return result;
    }

    FakeImportHost host;
    std::atomic<int> evaluations = 0;
    std::counting_semaphore<> gate{0};
    std::atomic<int> hung = 0;
    std::atomic<int> mostHung = 0;
    QHash<QString, Verdict> verdicts;
    MountDebouncer::Clock::time_point now{1000s};
    ImportPrompter prompter;
    QStringList presented;
    LogCapture log;
};

} // namespace

TEST_F(ImportPrompterTest, AskToImportOffOrPausedStopsBeforeJudging)
{
    const CardVolume eos = card("/media/u/EOS", "EOS");
    prompter.setPaused(true);
    prompter.cardMounted(eos);
    host.ask = false;
    prompter.setPaused(false);
    prompter.cardMounted(eos);
    QCoreApplication::processEvents();

    EXPECT_EQ(evaluations, 0);
    EXPECT_EQ(prompter.title(eos), QStringLiteral("EOS card connected")); // no kind recorded
    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("No prompt for /media/u/EOS: askToImport true, paused true"),
                                        QStringLiteral("No prompt for /media/u/EOS: askToImport false, paused false")}));
}

TEST_F(ImportPrompterTest, SkippedVolumeRecordsItsKindButNoStamp)
{
    const CardVolume ssd = card("/media/u/SSD", "SSD");
    verdicts.insert(ssd.url, Verdict::skip(Reason::notCameraMedia));
    EXPECT_EQ(mount(ssd), false);
    // The kind was recorded under the path, so another name still gets it. Backup is used because
    // a name with SSD in it leaves the kind out of the title.
    EXPECT_EQ(prompter.title(card("/media/u/SSD", "Backup")), QStringLiteral("Backup drive connected"));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("No prompt for /media/u/SSD: verdict skip(notCameraMedia), paused false")));

    // Without its entry the volume now gets a prompt verdict. The clock has not moved, so a stamp
    // left by the skip would refuse it.
    verdicts.remove(ssd.url);
    EXPECT_EQ(mount(ssd), true); // the skip left no debounce stamp
    EXPECT_EQ(presented, QStringList{ssd.url});
}

TEST_F(ImportPrompterTest, TheSameVolumeIsAskedAboutOncePerTwentySeconds)
{
    const CardVolume first = card("/media/u/EOS", "EOS", QStringLiteral("1A2B"));
    EXPECT_EQ(mount(first), true);

    now += 19900ms;
    const CardVolume elsewhere = card("/media/u/EOS1", "Renamed", QStringLiteral("1A2B")); // same UUID, new path
    EXPECT_EQ(mount(elsewhere), false);
    EXPECT_TRUE(log.lines().contains(QStringLiteral("No prompt for /media/u/EOS1: asked about it moments ago (debounce)")));

    // Now exactly 20 s after the prompt, the card may be asked about again. It is only 0.1 s after
    // the refusal, so a refused mount does not restart the window.
    now += 100ms;
    EXPECT_EQ(mount(elsewhere), true);
    EXPECT_EQ(presented, (QStringList{first.url, elsewhere.url}));
}

TEST_F(ImportPrompterTest, TwoJudgingsInFlightPromptOnce)
{
    const CardVolume eos = card("/media/u/EOS", "EOS");
    host.cards.append(eos);
    int finished = 0;
    QList<bool> results;
    // Both calls are made before the test waits for either. The clock stands still, so whichever
    // decision comes second falls inside the debounce window; its callback still runs, with false.
    for (int i = 0; i < 2; ++i)
        prompter.cardMounted(eos, false, [&](bool prompted) {
            results.append(prompted);
            ++finished;
        });
    ASSERT_TRUE(waitUntil([&] { return finished == 2; }, HangLimit::copyMsecs));
    EXPECT_EQ(results.count(true), 1);
    EXPECT_EQ(presented.size(), 1);
}

TEST_F(ImportPrompterTest, AVolumeUnmountedWhileJudgedIsNotPrompted)
{
    EXPECT_EQ(mount(card("/media/u/EOS", "EOS"), false), false);
    EXPECT_TRUE(log.lines().contains(QStringLiteral("No prompt for /media/u/EOS: it was removed meanwhile")));
    EXPECT_TRUE(presented.isEmpty());
}

TEST_F(ImportPrompterTest, PromptsWaitForTheOffloadOrFormatAndComeOutInOrder)
{
    const CardVolume a = card("/media/u/A", "A");
    const CardVolume b = card("/media/u/B", "B");
    const CardVolume c = card("/media/u/C", "C");
    host.busy = true;
    // True means the prompt was accepted, not shown: while the host is busy it goes to the queue.
    EXPECT_EQ(mount(a), true);
    EXPECT_EQ(mount(b), true);
    EXPECT_EQ(mount(c), true);
    // Past the 20 s window, so the repeated mount gets through the debounce and reaches the queue,
    // where the card is waiting already.
    now += 30s;
    EXPECT_EQ(mount(a), true); // after the debounce again: logged as queued, not queued twice
    EXPECT_EQ(prompter.queued(), (QList<CardVolume>{a, b, c}));
    EXPECT_EQ(log.lines().count(QStringLiteral("Queued the prompt for /media/u/A until the offload or format finishes")), 2);

    prompter.cardRemoved(b);       // unmounted while queued
    host.cards.removeAll(c);       // gone without our hearing of it
    host.ignored.insert(a.name);   // ignored meanwhile: still presented, without judging again
    host.busy = false;
    const int judged = evaluations;
    prompter.offloadEnded();

    // Of a, b and c only a is left to show: b was taken out on removal, and c is missing from the
    // host.
    EXPECT_TRUE(prompter.queued().isEmpty());
    EXPECT_EQ(presented, QStringList{a.url});
    EXPECT_EQ(evaluations, judged);
}

TEST_F(ImportPrompterTest, PausingWhileQueuedDropsThePromptsForGood)
{
    const CardVolume a = card("/media/u/A", "A");
    host.formatting = true;
    EXPECT_EQ(mount(a), true);
    prompter.setPaused(true);
    prompter.offloadEnded();
    prompter.setPaused(false);
    prompter.offloadEnded();
    EXPECT_TRUE(presented.isEmpty());
    EXPECT_TRUE(prompter.queued().isEmpty());
}

// A judging that hangs on a dead device is abandoned at its time limit: no prompt. Its thread keeps its place until it
// returns, so four hung judgings hold every place and a fifth card waits, and is given up at its own time limit
// without being read. Answers that arrive after that prompt for nothing.
TEST_F(ImportPrompterTest, HungJudgingsAreAbandonedAndHoldTheirPlacesUntilTheyReturn)
{
    // Runs in real time: the fixture's clock stands still throughout this test, yet the limit
    // expires.
    prompter.setJudgingTimeLimit(300ms);
    QList<bool> results;
    for (int i = 0; i < ImportPrompter::judgingWidth; ++i) {
        const CardVolume dead = card(QStringLiteral("/media/u/HANG%1").arg(i).toUtf8().constData(), "DEAD");
        host.cards.append(dead);
        prompter.cardMounted(dead, false, [&](bool prompted) { results.append(prompted); });
    }
    // Each place must be taken before the next card is mounted, or that card would find one free
    // and be judged.
    ASSERT_TRUE(waitUntil([&] { return hung == ImportPrompter::judgingWidth; }));
    const CardVolume eos = card("/media/u/EOS", "EOS");
    EXPECT_EQ(mount(eos), false);
    ASSERT_TRUE(waitUntil([&] { return results.size() == ImportPrompter::judgingWidth; }));
    EXPECT_EQ(results, QList<bool>(ImportPrompter::judgingWidth, false));
    EXPECT_EQ(evaluations, ImportPrompter::judgingWidth); // the fifth card was never read
    // The callers have their answers by now, but the threads still wait at the gate and keep
    // counting as alive.
    EXPECT_EQ(prompter.judgingsAlive(), ImportPrompter::judgingWidth);
    EXPECT_EQ(log.lines().count(QStringLiteral("No prompt for /media/u/EOS: judging it took longer than 300 ms")), 1);
    EXPECT_TRUE(log.lines().contains(QStringLiteral("No prompt for /media/u/HANG0: judging it took longer than 300 ms")));

    // The dead devices let go: their answers arrive and are dropped.
    gate.release(ImportPrompter::judgingWidth);
    ASSERT_TRUE(waitUntil([&] { return prompter.judgingsAlive() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(presented.isEmpty());
    EXPECT_EQ(results.size(), ImportPrompter::judgingWidth);
    EXPECT_EQ(mostHung, ImportPrompter::judgingWidth);

    // The places are free again, and the card given up was never stamped by the debounce.
    EXPECT_EQ(mount(eos), true);
    EXPECT_EQ(presented, QStringList{eos.url});
}

// Going away waits for no judging, and one that ends afterwards reaches no one.
TEST_F(ImportPrompterTest, GoingAwayWaitsForNoJudging)
{
    struct Gate
    {
        std::counting_semaphore<> open{0};
        std::atomic<bool> entered = false;
        std::atomic<bool> returned = false;
    };
    // Shared by the test and the judging lambda, which keeps its own reference, because the
    // judging outlives the prompter that started it.
    const auto gate = std::make_shared<Gate>();
    auto local = std::make_unique<ImportPrompter>(
        false, nullptr,
        [gate](const CardVolume &, const QStringList &, const QSet<QString> &, std::stop_token) {
            gate->entered = true;
            gate->open.acquire();
            gate->returned = true;
            return ImportPrompter::Evaluation{Verdict::prompt(), true};
        },
        [this] { return now; });
    local->setModel(&host);
    const CardVolume eos = card("/media/u/EOS", "EOS");
    host.cards.append(eos);
    bool completed = false;
    local->cardMounted(eos, false, [&](bool) { completed = true; });
    ASSERT_TRUE(waitUntil([&] { return gate->entered.load(); }));

    QElapsedTimer clock;
    clock.start();
    // The gate is still shut, so a destructor that joined the judging thread would get stuck here.
    local.reset();
    EXPECT_LT(clock.elapsed(), 5000);

    gate->open.release();
    ASSERT_TRUE(waitUntil([&] { return gate->returned.load(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(completed);
}

TEST_F(ImportPrompterTest, AnswersReachTheModelOnlyForMountedCards)
{
    const CardVolume eos = card("/media/u/EOS", "EOS");
    host.cards = {eos};
    prompter.handle(ImportPrompter::Choice::importCard, eos);
    prompter.handle(ImportPrompter::Choice::ignore, eos);
    prompter.handle(ImportPrompter::Choice::dontAsk, eos);
    prompter.handle(ImportPrompter::Choice::importCard, card("/media/u/GONE", "GONE"));
    // Another card mounted at the path the prompt was made for is not the card it asked about.
    CardVolume relabelled = card("/media/u/EOS", "EOS");
    // Path and name still match, so the UUID alone tells the two cards apart.
    relabelled.uuid = QStringLiteral("0000-0001");
    prompter.handle(ImportPrompter::Choice::importCard, relabelled);
    prompter.handle(ImportPrompter::Choice::dontAsk, relabelled);
    EXPECT_EQ(host.shownForImport, QList<CardVolume>{eos});
    EXPECT_EQ(host.ignoredCards, QList<CardVolume>{eos});
}

TEST(ImportPrompterTitle, NamesTheKindUnlessTheNameDoes)
{
    struct Case
    {
        const char *name;
        const char *kind;
        const char *title;
    };
    // The kind is left out when the name already has a word such as card, SSD or disk, even one
    // that contradicts it: Card with drive gives "Card connected". Part of a word does not count,
    // so Scorecard still gets its kind. Outer spaces are trimmed, including the no-break and
    // ideographic spaces of the last row.
    const Case cases[] = {
        {"Untitled", "card", "Untitled card connected"},
        {"Backup", "drive", "Backup drive connected"},
        {"SD CARD", "card", "SD CARD connected"},
        {"Card", "drive", "Card connected"},
        {"Travel SSD", "drive", "Travel SSD connected"},
        {"Big Disk", "card", "Big Disk connected"},
        {"Scorecard", "card", "Scorecard card connected"},
        {"  EOS_DIGITAL ", "card", "EOS_DIGITAL card connected"},
        {"\u00a0NBSP\u3000", "card", "NBSP card connected"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ImportPrompter::title(card("/media/u/X", c.name), QString::fromUtf8(c.kind)),
                  QString::fromUtf8(c.title));
}

TEST(ImportPrompterTitle, NotificationActionsMapToChoices)
{
    EXPECT_EQ(ImportPrompter::choiceForAction(QStringLiteral("import")), ImportPrompter::Choice::importCard);
    // The key desktop notifications use for a click on the notification itself rather than on a
    // button.
    EXPECT_EQ(ImportPrompter::choiceForAction(QStringLiteral("default")), ImportPrompter::Choice::importCard);
    EXPECT_EQ(ImportPrompter::choiceForAction(QStringLiteral("dontAsk")), ImportPrompter::Choice::dontAsk);
    // An unknown key gives nothing, not a fallback choice. Ignoring exists as a choice but not as
    // an action, and keys are case-sensitive, as the next line shows.
    EXPECT_EQ(ImportPrompter::choiceForAction(QStringLiteral("ignore")), std::nullopt);
    EXPECT_EQ(ImportPrompter::choiceForAction(QStringLiteral("Import")), std::nullopt);
}
