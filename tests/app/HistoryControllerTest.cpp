#include "ControllerFixture.h"
#include "app/AppMainWindowModel.h"
#include "scanning/LedgerEntry.h"
#include "scanning/LedgerWriter.h"
#include "support/TestTree.h"
#include "support/HangLimit.h"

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

// A record set aside when its disk failed a read, read to its end at this start but damaged past some of its copies:
// the notice says how many came back, that those recorded after the damage could not, and where the record is kept.
TEST(HistoryController, TheNoticeSaysWhatARecordSetAsideLostToItsDamage)
{
    QList<LedgerEntry> entries;
    for (int i = 1; i <= 5; ++i)
        entries.append(entryFor(QStringLiteral("CARD"), QStringLiteral("DCIM/IMG_%1.JPG").arg(i)));
    const QByteArray whole = LedgerWriter::encode(entries);
    TestTree folder;
    const QString path = folder.write(QStringLiteral("ledger.json"), LedgerWriter::encode(entries.first(1)));
    // Cut inside the fifth entry: four stand whole.
    folder.write(QStringLiteral("ledger.json.unread-2025-03-14T09-26-53Z"),
                 whole.left(LedgerWriter::encode(entries.first(4)).size() + 20));
    const std::unique_ptr<ModelRig> rig =
        rigWithLedger(path, folder.path(QStringLiteral("copies")), QStringLiteral("P"));
    const QString notice =
        QStringLiteral("Orvel read to its end the record of earlier offloads it had set aside when the disk failed "
                       "a read, and took back the 3 copies recorded there that were missing. Part of a record of "
                       "earlier offloads set aside when the disk failed a read was damaged: the copies recorded "
                       "after the damage couldn’t be taken back, and files offloaded with them may show as new. "
                       "That record was kept as ")
        + folder.path(QStringLiteral("ledger.json.corrupt-2025-03-14T09-26-53Z")) + u'.';
    EXPECT_EQ(rig->model->historyController().damageNotice().value_or(QStringLiteral("<none>")).toStdString(),
              notice.toStdString());
    EXPECT_EQ(rig->model->ledger().count(), 4);
    ASSERT_TRUE(rig->model->ledger().waitForSaved(QDeadlineTimer(HangLimit::msecs)));
}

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
    const QString identity = model.cardController().session()->card().volumeIdentity();
    model.ledger().add(entryFor(QStringLiteral("ELSEWHERE"), QStringLiteral("DCIM/IMG_0001.JPG")), false);
    model.ledger().add(entryFor(identity, QStringLiteral("DCIM/IMG_0002.JPG")), false);
    ASSERT_EQ(model.ledger().count(), 2);
    QSignalSpy scans(&model.cardController(), &CardController::scanFinished);

    const auto entryOf = [&](const QString &owner) {
        for (const LedgerEntry &entry : model.ledger().entries())
            if (entry.sourceKey.startsWith(owner + u'|'))
                return entry;
        return LedgerEntry{};
    };

    model.historyController().forgetLedgerEntry(entryOf(QStringLiteral("ELSEWHERE")));
    EXPECT_EQ(model.ledger().count(), 1);
    EXPECT_FALSE(model.cardController().isScanning()) << "another card's entry";

    model.historyController().forgetLedgerEntry(entryOf(identity));
    EXPECT_EQ(model.ledger().count(), 0);
    EXPECT_TRUE(model.cardController().isScanning()) << "the selected card's entry";
    ASSERT_TRUE(rig.waitForSession(card.root()));
    EXPECT_EQ(scans.count(), 1);
}

// The recent offloads are shown or hidden through the history, which says so only on a change, as the window does.
TEST(HistoryController, ShowingRecentSignalsOnlyAChange)
{
    ModelRig rig;
    QSignalSpy shown(&rig.model->historyController(), &HistoryController::showingRecentChanged);
    AppMainWindowModel window(rig.windowSources());
    QSignalSpy windowShown(&window, &MainWindowModel::showingRecentChanged);
    rig.model->historyController().setShowingRecent(true);
    rig.model->historyController().setShowingRecent(true);
    EXPECT_TRUE(rig.model->historyController().showingRecent());
    rig.model->historyController().setShowingRecent(false);
    EXPECT_EQ(shown.count(), 2);
    EXPECT_EQ(windowShown.count(), 2);
}

// Built from its parts alone, beside the card controller it names: a clean run counts for the support card and any
// run takes it off the screen, and a card's history is forgotten only once the user confirms, never after the quit.
TEST(HistoryController, BuiltAloneItCountsCleanRunsAndForgetsACardOnlyWhenConfirmed)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    card.write(QStringLiteral("DCIM/IMG_0001.JPG"), QByteArray(100, 'h'));
    ControllerParts parts;
    CardController cards(parts.cardParts());
    CardQuestions questions(parts.questionParts(cards));
    CardActions actions(parts.actionParts(cards, questions));
    HistoryController history(parts.historyParts(cards, questions, actions));
    history.countOffload(true);
    history.countOffload(false);
    EXPECT_EQ(parts.supportPrompt.state().successfulOffloads, 1);
    parts.supportPrompt.setShowing(true);
    history.hideSupportCard();
    EXPECT_FALSE(parts.supportPrompt.isShowing());

    parts.mounts->add(card.root(), QStringLiteral("CARD"));
    parts.watcher.start();
    ASSERT_TRUE(waitUntil([&] { return cards.session() && !cards.isScanning(); }));
    const QString identity = cards.session()->card().volumeIdentity();
    parts.ledger->add(entryFor(identity, QStringLiteral("DCIM/IMG_0001.JPG")), false);
    EXPECT_EQ(history.selectedCardHistoryCount(), 1);
    history.confirmForgetHistory(CardRef::of(*cards.selectedCard()));
    ASSERT_EQ(parts.fakeWindows.confirmations.size(), 1);
    EXPECT_EQ(parts.fakeWindows.confirmations.first().kind, Confirmation::forgetHistory);
    parts.work.close();
    parts.fakeWindows.pendingAnswer(true);
    EXPECT_EQ(parts.ledger->count(), 1) << "the answer came after the quit";
}

namespace {

struct ForgetCase
{
    const char *name;
    bool anotherCardSelected; // another card takes the selection once the question is open
};

void PrintTo(const ForgetCase &forget, std::ostream *out)
{
    *out << forget.name;
}

class ForgetQuestion : public ::testing::TestWithParam<ForgetCase>
{
};

} // namespace

// The forget question counts the card's files, a file copied twice once, and speaks of formatting only while
// forgetting would take away a readiness the card has: a copy deleted at the destination while it is open asks it
// again without those words, saying what changed, and the copy put back asks it again with them, saying so, whether its
// card is still selected or another card took the selection meanwhile. Confirmed, it forgets the card it was asked
// about.
TEST_P(ForgetQuestion, ItCountsTheCardsFilesAndFollowsWhetherItsCardIsReadyToFormat)
{
    CardFolder card;
    CardFolder other;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    const QString file = QStringLiteral("DCIM/IMG_0001.JPG");
    const QString twice = QStringLiteral("DCIM/IMG_0003.JPG");
    card.write(file, QByteArray(100, 'h'));
    card.write(twice, QByteArray(300, 't'));
    other.write(QStringLiteral("DCIM/IMG_0002.JPG"), QByteArray(200, 'o'));
    ControllerParts parts;
    CardSet set(parts);
    CardController &cards = set.cards;
    HistoryController history(parts.historyParts(cards, set.questions, set.actions));
    parts.mounts->add(card.root(), QStringLiteral("CARD"));
    parts.watcher.start();
    ASSERT_TRUE(waitUntil([&] { return cards.session() && !cards.isScanning(); }));
    const QString copy = parts.path(QStringLiteral("copies/IMG_0001.JPG"));
    ASSERT_TRUE(writeCopy(copy, QByteArray(100, 'h')));
    const std::shared_ptr<OffloadSession> session = cards.session();
    const QString identity = session->card().volumeIdentity();
    parts.ledger->add(copyOf(clipAt(session->inventory(), file), identity, copy), false);
    // Copied twice, as re-offloading everything does: two entries of one file.
    for (const QString &name : {QStringLiteral("copies/IMG_0003.JPG"), QStringLiteral("copies/IMG_0003_2.JPG")}) {
        ASSERT_TRUE(writeCopy(parts.path(name), QByteArray(300, 't')));
        parts.ledger->add(copyOf(clipAt(session->inventory(), twice), identity, parts.path(name)), false);
    }
    ASSERT_TRUE(waitUntil([&] { return set.actions.canFormatSelectedCard(); }));
    history.confirmForgetHistory(CardRef::of(*cards.selectedCard()));
    QList<Confirmation> &asked = parts.fakeWindows.confirmations;
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.last().count, 2) << "the card's files, not its ledger entries";
    EXPECT_TRUE(asked.last().readyToFormat);
    EXPECT_EQ(asked.last().changed, QString());
    if (GetParam().anotherCardSelected) {
        parts.mounts->mount(other.root(), QStringLiteral("OTHER"));
        ASSERT_TRUE(waitUntil(
            [&] { return cards.selectedCardID() == other.root() && cards.session() && !cards.isScanning(); }));
    }
    const QString selected = *cards.selectedCardID();

    ASSERT_TRUE(QFile::remove(copy));
    ASSERT_TRUE(waitUntil([&] { return asked.size() == 2; }))
        << "the question still says that forgetting takes away a readiness to format";
    EXPECT_EQ(asked.last().kind, Confirmation::forgetHistory);
    EXPECT_EQ(asked.last().cardName, QStringLiteral("CARD"));
    EXPECT_EQ(asked.last().count, 2);
    EXPECT_FALSE(asked.last().readyToFormat);
    EXPECT_EQ(asked.last().changed,
              QStringLiteral("1 copy is no longer at the destination, so CARD isn’t ready to format any more."));
    ASSERT_TRUE(writeCopy(copy, QByteArray(100, 'h')));
    ASSERT_TRUE(waitUntil([&] { return asked.size() == 3; })) << "the copy came back";
    EXPECT_TRUE(asked.last().readyToFormat);
    EXPECT_EQ(asked.last().changed, QStringLiteral("CARD is ready to format now."));
    EXPECT_EQ(parts.fakeWindows.withdrawn, asked.mid(0, 2));
    EXPECT_TRUE(parts.fakeWindows.told.isEmpty()) << "asked again, not closed";

    std::exchange(parts.fakeWindows.pendingAnswer, nullptr)(true);
    EXPECT_EQ(parts.ledger->count(), 0);
    EXPECT_EQ(cards.selectedCardID(), selected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ForgetQuestion,
                         ::testing::Values(ForgetCase{"itsCardSelected", false},
                                           ForgetCase{"anotherCardSelected", true}),
                         [](const ::testing::TestParamInfo<ForgetCase> &info) { return std::string(info.param.name); });
