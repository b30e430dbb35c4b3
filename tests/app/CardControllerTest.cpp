#include "ControllerFixture.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QTest>

#include <atomic>
#include <memory>

namespace {

// How a card arrives, and whether Orvel should ask about it.
struct Arrival
{
    const char *name;
    bool atLaunch;    // mounted before Orvel started
    bool active;      // Orvel is the active application
    bool windowOpen;  // its main window is on screen
    bool paused;      // card detection is paused
    bool askToImport; // the setting
    bool prompted;
};

void PrintTo(const Arrival &arrival, std::ostream *out)
{
    *out << arrival.name;
}

class CardArrival : public ::testing::TestWithParam<Arrival>
{
};

} // namespace

// Every arriving card is selected and scanned at once; whether Orvel also asks to import it depends on whether the
// user is looking at Orvel already. A prompt that should not be there interrupts, a missing one loses the offload.
TEST_P(CardArrival, TheCardIsSelectedAndThePromptAsksOnlyWhenTheUserIsNotLookingAtOrvel)
{
    const Arrival arrival = GetParam();
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    card.write(QStringLiteral("DCIM/IMG_0001.JPG"), QByteArray(100, 'c'));
    const auto judged = std::make_shared<std::atomic_int>(0);
    QStringList prompted;
    ModelRig rig([&](AppModel::Parts &parts, ModelRig &self) {
        auto prompter = std::make_unique<ImportPrompter>(
            false, nullptr,
            [judged](const CardVolume &, const QStringList &, const QSet<QString> &, std::stop_token) {
                ++*judged;
                return ImportPrompter::Evaluation{ImportPromptPolicy::Verdict::prompt(), true};
            },
            [] { return MountDebouncer::Clock::now(); });
        prompter->presentOverride = [&prompted](const CardVolume &shown) { prompted.append(shown.url); };
        prompter->setPaused(arrival.paused);
        parts.importPrompter = std::move(prompter);
        self.windows.active = arrival.active;
        self.windows.visible = arrival.windowOpen;
        if (arrival.atLaunch)
            self.mounts->add(card.root(), QStringLiteral("CARD"));
    });
    if (!arrival.atLaunch) {
        rig.model->settings().setAskToImport(arrival.askToImport);
        rig.mounts->mount(card.root(), QStringLiteral("CARD"));
    }

    ASSERT_TRUE(rig.waitForSession(card.root()));
    EXPECT_EQ(rig.model->cardController().selectedCardID(), card.root());
    if (arrival.prompted) {
        ASSERT_TRUE(waitUntil([&] { return !prompted.isEmpty(); }));
        EXPECT_EQ(prompted, QStringList{card.root()});
    } else {
        // A prompt asked for is judged first: nothing was.
        EXPECT_EQ(judged->load(), 0);
        EXPECT_EQ(rig.model->importPrompter().judgingsAlive(), 0);
        EXPECT_TRUE(prompted.isEmpty());
    }
    EXPECT_EQ(rig.windows.shows, 0) << "tests never bring the window forward";
}

INSTANTIATE_TEST_SUITE_P(
    Decisions, CardArrival,
    ::testing::Values(Arrival{"alreadyMountedAtLaunch", true, false, false, false, true, false},
                      Arrival{"orvelInFront", false, true, true, false, true, false},
                      Arrival{"orvelActiveWithoutItsWindow", false, true, false, false, true, true},
                      Arrival{"windowOpenBehindAnotherApplication", false, false, true, false, true, true},
                      Arrival{"detectionPaused", false, false, true, true, true, false},
                      Arrival{"askToImportOff", false, false, true, false, false, false}),
    [](const ::testing::TestParamInfo<Arrival> &info) { return std::string(info.param.name); });

// Built from its parts alone: a card that is there when the watcher starts is selected and scanned, its new session
// is handed on (for whoever primes it) before it is shown, and once the work is closed no card is scanned any more.
TEST(CardController, BuiltAloneItScansTheCardThereAndHandsItsSessionOnBeforeShowingIt)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    card.write(QStringLiteral("DCIM/IMG_0001.JPG"), QByteArray(1'000, 'j'));
    ControllerParts parts;
    CardController cards(parts.cardParts());
    QStringList order;
    QObject::connect(&cards, &CardController::sessionCreated, [&](const std::shared_ptr<OffloadSession> &session) {
        order << QStringLiteral("created");
        EXPECT_NE(session, cards.session()) << "handed on before it takes the place of the one there was";
    });
    QObject::connect(&cards, &CardController::sessionChanged, [&] {
        if (cards.session())
            order << QStringLiteral("shown");
    });
    parts.mounts->add(card.root(), QStringLiteral("ALONE"));
    parts.watcher.start();
    ASSERT_TRUE(waitUntil([&] { return cards.session() && !cards.isScanning(); }));
    EXPECT_EQ(cards.session()->card().url, card.root());
    EXPECT_EQ(cards.cardInventory()->newClips.size(), 1);
    EXPECT_EQ(order, (QStringList{QStringLiteral("created"), QStringLiteral("shown")}));

    parts.work.close();
    cards.select(cards.session()->card(), false);
    EXPECT_FALSE(cards.isScanning()) << "a closed model starts no scan";
}
