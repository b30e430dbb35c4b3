#include "app/ModelFixture.h"
#include "scanning/CardInventory.h"
#include "scanning/Ledger.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Ending
{
    int sounds = 0;
    int ejects = 0;
};

// One clean offload of a small card with the two settings as given.
Ending offloadWith(bool playSound, bool eject)
{
    Ending ending;
    CardFolder card;
    if (!card.isValid())
        return ending;
    for (int i = 0; i < 5; ++i)
        card.write(QStringLiteral("DCIM/IMG_%1.JPG").arg(i), QByteArray(10'000 + i, 'e'));
    QTemporaryDir destination;
    ModelRig rig;
    rig.model->settings().setLastProject(QStringLiteral("End"));
    rig.model->settings().setDestinationPath(destination.path());
    rig.model->settings().setPlaySuccessSound(playSound);
    rig.model->settings().setEjectAfterOffload(eject);
    QSignalSpy ejected(rig.model.get(), &AppModel::ejectFinished);
    rig.mounts->mount(card.root(), QStringLiteral("END"));
    EXPECT_TRUE(rig.waitForSession(card.root()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.model->offloadBlocker(); }, 10000));
    rig.model->startOffload();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return rig.model->session() && rig.model->session()->phase() == OffloadSession::Phase::finished; },
        30000));
    if (eject)
        EXPECT_TRUE(QTest::qWaitFor([&] { return ejected.count() == 1; }, 10000));
    else
        QTest::qWait(100);
    ending.sounds = rig.windows.sounds;
    ending.ejects = int(ejected.count());
    return ending;
}

} // namespace

TEST(AppModelOffloadEnding, TheChimeAndTheEjectFollowTheirSettings)
{
    CardFolder probe;
    ORVEL_REQUIRE_CARD_FOLDERS(probe);
    const Ending both = offloadWith(true, true);
    EXPECT_EQ(both.sounds, 1);
    EXPECT_EQ(both.ejects, 1);
    const Ending neither = offloadWith(false, false);
    EXPECT_EQ(neither.sounds, 0);
    EXPECT_EQ(neither.ejects, 0);
}

// Forgetting a copy in Recent Offloads once the run has finished judges the card again: the file is new once more.
TEST(AppModelOffloadEnding, ForgettingACopyAfterTheRunFindsItsFileNewAgain)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    for (int i = 0; i < 3; ++i)
        card.write(QStringLiteral("DCIM/IMG_%1.JPG").arg(i), QByteArray(10'000 + i, 'f'));
    QTemporaryDir destination;
    ModelRig rig;
    rig.model->settings().setLastProject(QStringLiteral("Forget"));
    rig.model->settings().setDestinationPath(destination.path());
    rig.model->settings().setEjectAfterOffload(false);
    rig.mounts->mount(card.root(), QStringLiteral("FORGET"));
    ASSERT_TRUE(rig.waitForSession(card.root()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.model->offloadBlocker(); }, 10000));
    rig.model->startOffload();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return rig.model->session() && rig.model->session()->phase() == OffloadSession::Phase::finished
                && !rig.model->isScanning() && rig.model->cardInventory()
                && rig.model->cardInventory()->offloaded.size() == 3;
        },
        30000));
    ASSERT_EQ(rig.model->ledger().count(), 3);

    const LedgerEntry forgotten = rig.model->ledger().entries().first();
    rig.model->forgetLedgerEntry(forgotten);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !rig.model->isScanning() && rig.model->cardInventory()
                && rig.model->cardInventory()->newClips.size() == 1;
        },
        10000));
    EXPECT_EQ(rig.model->cardInventory()->newClips.first().relativePath, forgotten.sourceRelativePath);
    EXPECT_EQ(rig.model->cardInventory()->offloaded.size(), 2);
}
