#include "app/ModelFixture.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

TEST(AppModelShutdown, QuittingDuringAnOffloadEndsItAndRecordsEveryVerifiedCopy)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    for (int i = 0; i < 60; ++i)
        card.write(QStringLiteral("DCIM/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')), QByteArray(2'000'000, char('a' + i % 26)));
    QTemporaryDir destination;
    ModelRig rig;
    rig.model->settings().setLastProject(QStringLiteral("Quit"));
    rig.model->settings().setDestinationPath(destination.path());
    rig.mounts->mount(card.root(), QStringLiteral("QUIT"));
    ASSERT_TRUE(rig.waitForSession(card.root()));
    ASSERT_TRUE(waitUntil([&] { return rig.model->destinationController().facts().has_value(); }));
    ASSERT_EQ(rig.model->offloadController().offloadBlocker(), std::nullopt);

    QSignalSpy started(&rig.model->offloadController(), &OffloadController::offloadStarted);
    rig.model->offloadController().startOffload();
    ASSERT_TRUE(started.wait(HangLimit::msecs));
    const std::shared_ptr<OffloadSession> session = rig.model->cardController().session();
    // The quit comes once a copy is verified and recorded, with most of the card still to go: what it must keep is
    // never nothing.
    ASSERT_TRUE(waitUntil([&] { return !session->copiedPaths().isEmpty(); }, HangLimit::copyMsecs));
    ASSERT_EQ(session->phase(), OffloadSession::Phase::running);
    const qsizetype copiedBeforeQuit = session->copiedPaths().size();

    EXPECT_TRUE(rig.model->shutDown(QDeadlineTimer(HangLimit::msecs)));
    EXPECT_EQ(session->phase(), OffloadSession::Phase::finished);
    ASSERT_TRUE(session->summary());
    // Whatever was verified before the cancel is in the ledger file on disk, and nothing else.
    Ledger reread(rig.model->ledger().filePath());
    QStringList recorded;
    for (const LedgerEntry &entry : reread.entries())
        recorded << entry.destinationPath;
    QStringList copied = session->copiedPaths();
    recorded.sort();
    copied.sort();
    EXPECT_GE(recorded.size(), copiedBeforeQuit);
    EXPECT_EQ(recorded, copied);
    EXPECT_EQ(qint64(copied.size()), session->summary()->copied);
    EXPECT_TRUE(session->summary()->cancelled);
    // After the shutdown nothing new starts.
    rig.model->cardController().select(CardVolume{card.root(), QStringLiteral("QUIT"), std::nullopt}, false);
    EXPECT_FALSE(rig.model->cardController().isScanning());
}
