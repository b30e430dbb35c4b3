#include "ControllerFixture.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The windows, writing down when the run's end reaches them.
class OrderedWindows : public FakeWindows
{
public:
    std::function<void()> onSound;
    void playSuccessSound() override
    {
        FakeWindows::playSuccessSound();
        if (onSound)
            onSound();
    }
};

} // namespace

// A start remembers the project typed (unless quick dump leaves the project out of the names) and the camera chosen,
// for the card's next session, and takes the support card off the screen. The end then counts the clean run for the
// support card before anything the user notices (the chime, the eject), and reads the card against the ledger again.
TEST(OffloadController, AStartRemembersProjectAndCameraAndTheEndCountsTheRunBeforeTheChimeAndTheEject)
{
    CardFolder probe;
    ORVEL_REQUIRE_CARD_FOLDERS(probe);
    struct Case
    {
        bool quickDump;
        QString rememberedProject;
    };
    for (const Case &c : {Case{false, QStringLiteral("Wedding")}, Case{true, QStringLiteral("Before")}}) {
        SCOPED_TRACE(c.quickDump ? "quick dump" : "named");
        CardFolder card;
        for (int i = 0; i < 3; ++i)
            card.write(QStringLiteral("DCIM/IMG_%1.JPG").arg(i), QByteArray(2'000 + i, 's'));
        QTemporaryDir destination;
        OrderedWindows windows;
        ModelRig rig;
        rig.model->setWindows(&windows);
        AppModel &model = *rig.model;
        model.settings().setLastProject(QStringLiteral("Before"));
        model.settings().setDestinationPath(destination.path());
        model.settings().setQuickDump(c.quickDump);
        model.settings().setPlaySuccessSound(true);
        model.settings().setEjectAfterOffload(true);
        const Camera camera = model.cameras().add(QStringLiteral("Body A"), QStringLiteral("A"));

        QStringList steps;
        windows.onSound = [&] {
            steps << QStringLiteral("sound");
            EXPECT_EQ(model.supportPrompt().state().successfulOffloads, 1) << "counted before the chime";
        };
        QObject::connect(&model.cardActions(), &CardActions::isEjectingChanged, [&] {
            if (model.cardActions().isEjecting())
                steps << QStringLiteral("eject");
        });
        QSignalSpy refreshed(&model.cardJudge(), &CardJudge::inventoryRefreshed);

        rig.mounts->mount(card.root(), QStringLiteral("WED"));
        ASSERT_TRUE(rig.waitForSession(card.root()));
        const QString identity = model.cardController().session()->card().volumeIdentity();
        EXPECT_EQ(model.cardController().session()->projectInput(), QStringLiteral("Before"))
            << "a new session starts with the last";
        model.cardController().session()->setProjectInput(QStringLiteral("Wedding"));
        model.offloadController().selectCamera(camera.id);
        model.supportPrompt().setShowing(true);
        ASSERT_TRUE(waitUntil([&] { return !model.offloadController().offloadBlocker(); }))
            << qPrintable(model.offloadController().offloadBlocker().value_or(QString()));

        QSignalSpy started(&model.offloadController(), &OffloadController::offloadStarted);
        model.offloadController().startOffload();
        ASSERT_TRUE(waitUntil([&] { return started.count() == 1; }));
        EXPECT_EQ(model.settings().lastProject(), c.rememberedProject);
        EXPECT_EQ(model.cameras().suggestedCamera(identity), camera.id);
        EXPECT_FALSE(model.supportPrompt().isShowing());

        ASSERT_TRUE(waitUntil([&] { return steps.size() == 2 && refreshed.count() == 1; }));
        EXPECT_EQ(steps, (QStringList{QStringLiteral("sound"), QStringLiteral("eject")}));
        ASSERT_TRUE(model.cardController().cardInventory());
        EXPECT_EQ(model.cardController().cardInventory()->offloaded.size(), 3)
            << "the card read against the ledger after the run";
        EXPECT_TRUE(model.cardController().cardInventory()->newClips.isEmpty());
    }
}

// Built from its parts alone, beside the controllers it names: without a card it says so, each new session the card
// controller makes starts with the project last used, and the project typed into it is what the next one starts with.
TEST(OffloadController, BuiltAloneItPrimesEachNewSessionWithTheProject)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    card.write(QStringLiteral("DCIM/IMG_0001.JPG"), QByteArray(1'000, 'o'));
    ControllerParts parts;
    DestinationController destination(parts.destinationParts());
    CardController cards(parts.cardParts());
    CardQuestions questions(parts.questionParts(cards));
    CardActions actions(parts.actionParts(cards, questions));
    CardJudge judge(parts.judgeParts(cards, actions, questions));
    HistoryController history(parts.historyParts(cards, questions, actions));
    OffloadController offload({parts.settings, parts.cameras, parts.ledger, parts.prompter, parts.windows, parts.work,
                               cards, judge, actions, destination, history});
    EXPECT_EQ(offload.offloadBlocker(), QStringLiteral("Insert a card to begin"));
    parts.settings.setLastProject(QStringLiteral("Before"));
    parts.mounts->add(card.root(), QStringLiteral("CARD"));
    parts.watcher.start();
    ASSERT_TRUE(waitUntil([&] { return cards.session() && !cards.isScanning(); }));
    EXPECT_EQ(cards.session()->projectInput(), QStringLiteral("Before"));
    EXPECT_EQ(offload.offloadBlocker(), QStringLiteral("Choose a destination folder"));

    cards.session()->setProjectInput(QStringLiteral("Typed"));
    cards.select(cards.session()->card(), false);
    ASSERT_TRUE(waitUntil([&] { return cards.session() && !cards.isScanning(); }));
    EXPECT_EQ(cards.session()->projectInput(), QStringLiteral("Typed"));
}
