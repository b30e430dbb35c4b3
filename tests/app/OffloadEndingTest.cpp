#include "app/ModelFixture.h"
#include "app/media/MediaListMarks.h"
#include "app/media/MediaStageModel.h"
#include "app/offload/OffloadController.h"
#include "scanning/CardInventory.h"
#include "scanning/Ledger.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Ending
{
    int sounds = 0;
    int ejects = 0;
    bool ejecting = false; // as the run's end was applied
};

// One clean offload of a small card with the two settings as given: what the run's end did, once the work it started
// has come back (the card's inventory read again, and the eject when there is one).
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
    QSignalSpy ejected(&rig.model->cardActions(), &CardActions::ejectFinished);
    QSignalSpy ejectingChanged(&rig.model->cardActions(), &CardActions::isEjectingChanged);
    QSignalSpy refreshed(&rig.model->cardJudge(), &CardJudge::inventoryRefreshed);
    // An eject starts as the end is applied, before the model tells that the run has ended.
    bool ended = false;
    qsizetype refreshesAtEnd = 0;
    QObject::connect(&rig.model->offloadController(), &OffloadController::offloadEnded, [&] {
        ended = true;
        ending.ejecting = rig.model->cardActions().isEjecting();
        refreshesAtEnd = refreshed.count();
    });
    rig.mounts->mount(card.root(), QStringLiteral("END"));
    EXPECT_TRUE(rig.waitForSession(card.root()));
    EXPECT_TRUE(waitUntil([&] { return !rig.model->offloadController().offloadBlocker(); }));
    rig.model->offloadController().startOffload();
    if (!waitUntil([&] { return ended; })) {
        ADD_FAILURE() << "the offload did not end";
        return ending;
    }
    EXPECT_EQ(rig.model->cardController().session()->phase(), OffloadSession::Phase::finished);
    // The end's own work back on the main thread: the card read again and, when there is one, the eject.
    EXPECT_TRUE(waitUntil(
        [&] { return refreshed.count() > refreshesAtEnd && !rig.model->cardActions().isEjecting(); }));
    if (eject)
        EXPECT_TRUE(waitUntil([&] { return ejected.count() == 1; }));
    else
        EXPECT_EQ(ejectingChanged.count(), 0) << "an eject started";
    ending.sounds = rig.windows.sounds;
    ending.ejects = int(ejected.count());
    return ending;
}

// Starts a run of three files on `card`, mounted as `label`, into `destination`, without an eject at its end.
void startRunOfThreeFiles(ModelRig &rig, CardFolder &card, const QTemporaryDir &destination, const QString &label)
{
    for (int i = 0; i < 3; ++i)
        card.write(QStringLiteral("DCIM/IMG_%1.JPG").arg(i), QByteArray(10'000 + i, 'f'));
    rig.model->settings().setLastProject(label);
    rig.model->settings().setDestinationPath(destination.path());
    rig.model->settings().setEjectAfterOffload(false);
    rig.mounts->mount(card.root(), label);
    ASSERT_TRUE(rig.waitForSession(card.root()));
    ASSERT_TRUE(waitUntil([&] { return !rig.model->offloadController().offloadBlocker(); }));
    rig.model->offloadController().startOffload();
}

} // namespace

TEST(AppModelOffloadEnding, TheChimeAndTheEjectFollowTheirSettings)
{
    CardFolder probe;
    ORVEL_REQUIRE_CARD_FOLDERS(probe);
    const Ending both = offloadWith(true, true);
    EXPECT_EQ(both.sounds, 1);
    EXPECT_TRUE(both.ejecting);
    EXPECT_EQ(both.ejects, 1);
    const Ending neither = offloadWith(false, false);
    EXPECT_EQ(neither.sounds, 0);
    EXPECT_FALSE(neither.ejecting);
    EXPECT_EQ(neither.ejects, 0);
}

// Forgetting a copy in Recent Offloads once the run has finished judges the card again: the file is new once more.
TEST(AppModelOffloadEnding, ForgettingACopyAfterTheRunFindsItsFileNewAgain)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    QTemporaryDir destination;
    ModelRig rig;
    ASSERT_NO_FATAL_FAILURE(startRunOfThreeFiles(rig, card, destination, QStringLiteral("FORGET")));
    ASSERT_TRUE(waitUntil(
        [&] {
            return rig.model->cardController().session()
                && rig.model->cardController().session()->phase() == OffloadSession::Phase::finished
                && !rig.model->cardController().isScanning() && rig.model->cardController().cardInventory()
                && rig.model->cardController().cardInventory()->offloaded.size() == 3;
        },
        HangLimit::copyMsecs));
    ASSERT_EQ(rig.model->ledger().count(), 3);

    const LedgerEntry forgotten = rig.model->ledger().entries().first();
    rig.model->historyController().forgetLedgerEntry(forgotten);
    ASSERT_TRUE(waitUntil(
        [&] {
            return !rig.model->cardController().isScanning() && rig.model->cardController().cardInventory()
                && rig.model->cardController().cardInventory()->newClips.size() == 1;
        }));
    EXPECT_EQ(rig.model->cardController().cardInventory()->newClips.first().relativePath, forgotten.sourceRelativePath);
    EXPECT_EQ(rig.model->cardController().cardInventory()->offloaded.size(), 2);
}

namespace {

QSet<QString> idsOf(const QList<Clip> &clips)
{
    QSet<QString> ids;
    for (const Clip &clip : clips)
        ids.insert(clip.id());
    return ids;
}

// The card's files whose copy the ledger records, as the disk says: with the copy at the destination, or gone.
QSet<QString> recordedFiles(const Ledger &ledger, bool copyThere)
{
    QSet<QString> ids;
    for (const LedgerEntry &entry : ledger.entries())
        if ((QFileInfo(entry.destinationPath).size() == entry.size) == copyThere)
            ids.insert(entry.sourceRelativePath);
    return ids;
}

} // namespace

// What the card holds after its run is kept once, by its session: the run's own copies, and then a copy deleted at the
// destination while the finished row is up, are seen alike by the card controller, the window's format readiness and
// the media list's marks, so that none of them shows the card as it was before.
TEST(AppModelOffloadEnding, AfterTheRunEveryReaderSeesTheCardAlike)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    QTemporaryDir destination;
    ModelRig rig;
    QSignalSpy refreshed(&rig.model->cardJudge(), &CardJudge::inventoryRefreshed);
    ASSERT_NO_FATAL_FAILURE(startRunOfThreeFiles(rig, card, destination, QStringLiteral("KEPT")));
    ASSERT_TRUE(refreshed.wait(HangLimit::msecs));
    const CardController &cards = rig.model->cardController();
    const std::shared_ptr<OffloadSession> session = cards.session();
    ASSERT_EQ(session->phase(), OffloadSession::Phase::finished);
    AppMainWindowModel window(rig.windowSources());
    AppModelMediaHost host(rig.mediaSources(), nullptr, {}, {});
    MediaStageModel stage(host, rig.model->previewPlanner());

    ASSERT_TRUE(cards.cardInventory());
    EXPECT_EQ(idsOf(cards.cardInventory()->offloaded).size(), 3);
    EXPECT_EQ(session->offloadedIDs(), recordedFiles(rig.model->ledger(), true));
    ASSERT_TRUE(window.formatReadiness());
    EXPECT_EQ(window.formatReadiness()->fileCount, 3);
    EXPECT_EQ(window.formatReadiness()->missingCopies, 0);
    EXPECT_TRUE(window.canFormatSelectedCard());

    const LedgerEntry deleted = rig.model->ledger().entries().first();
    ASSERT_TRUE(QFile::remove(deleted.destinationPath));
    ASSERT_TRUE(waitUntil([&] { return session->missingIDs().contains(deleted.sourceRelativePath); }));
    EXPECT_EQ(session->missingIDs(), QSet<QString>{deleted.sourceRelativePath});
    EXPECT_EQ(session->missingIDs(), recordedFiles(rig.model->ledger(), false));
    EXPECT_EQ(session->offloadedIDs(), recordedFiles(rig.model->ledger(), true));
    EXPECT_EQ(window.formatReadiness()->missingCopies, 1);
    EXPECT_FALSE(window.canFormatSelectedCard());
    EXPECT_TRUE(stage.listMarks().isMissing(deleted.sourceRelativePath));
    EXPECT_EQ(cards.session(), session) << "judged in place, not scanned again";
}
