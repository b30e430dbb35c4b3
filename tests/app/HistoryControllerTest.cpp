#include "app/ModelFixture.h"
#include "scanning/LedgerEntry.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace {

LedgerEntry entryFor(const QString &identity, const QString &relativePath)
{
    return LedgerEntry{identity + u'|' + relativePath + QStringLiteral("|100|nodate"), QStringLiteral("CARD"),
                       relativePath, QStringLiteral("/copies/") + relativePath, 100, QString(64, u'0'),
                       QDateTime::currentDateTimeUtc()};
}

} // namespace

// Forgetting one entry of Recent Offloads judges the selected card again only when the entry was one of its files:
// an entry of another card leaves the card on screen as it is.
TEST(HistoryController, ForgettingAnEntryRescansOnlyTheCardItBelongsTo)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    card.write(QStringLiteral("DCIM/IMG_0001.JPG"), QByteArray(100, 'h'));
    ModelRig rig;
    AppModel &model = *rig.model;
    rig.mounts->mount(card.root(), QStringLiteral("CARD"));
    ASSERT_TRUE(rig.waitForSession(card.root()));
    const QString identity = model.session()->card().volumeIdentity();
    model.ledger().add(entryFor(QStringLiteral("ELSEWHERE"), QStringLiteral("DCIM/IMG_0001.JPG")), false);
    model.ledger().add(entryFor(identity, QStringLiteral("DCIM/IMG_0002.JPG")), false);
    ASSERT_EQ(model.ledger().count(), 2);
    QSignalSpy scans(&model, &AppModel::scanFinished);

    const auto entryOf = [&](const QString &owner) {
        for (const LedgerEntry &entry : model.ledger().entries())
            if (entry.sourceKey.startsWith(owner + u'|'))
                return entry;
        return LedgerEntry{};
    };

    model.forgetLedgerEntry(entryOf(QStringLiteral("ELSEWHERE")));
    EXPECT_EQ(model.ledger().count(), 1);
    EXPECT_FALSE(model.isScanning()) << "another card's entry";

    model.forgetLedgerEntry(entryOf(identity));
    EXPECT_EQ(model.ledger().count(), 0);
    EXPECT_TRUE(model.isScanning()) << "the selected card's entry";
    ASSERT_TRUE(rig.waitForSession(card.root()));
    EXPECT_EQ(scans.count(), 1);
}

// The recent offloads are shown or hidden through the history, which says so only on a change.
TEST(HistoryController, ShowingRecentSignalsOnlyAChange)
{
    ModelRig rig;
    QSignalSpy shown(&rig.model->historyController(), &HistoryController::showingRecentChanged);
    QSignalSpy modelShown(rig.model.get(), &AppModel::showingRecentChanged);
    rig.model->setShowingRecent(true);
    rig.model->setShowingRecent(true);
    EXPECT_TRUE(rig.model->showingRecent());
    rig.model->setShowingRecent(false);
    EXPECT_EQ(shown.count(), 2);
    EXPECT_EQ(modelShown.count(), 2);
}
