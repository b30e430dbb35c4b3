#include "ControllerFixture.h"
#include "engine/FakeDisks.h"
#include "support/SentencePrinters.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Built from its parts alone, beside the card controller and the questions it names, erasing through the real
// formatter on a machine whose card reader holds this card: a card with a file not yet offloaded is not offered for
// erasing and is not erased even when asked to; one whose every file has its verified copy is, and asking about it
// tells what it holds; nothing is erased while it is ejected, nor when the question is declined; confirmed, the card
// is erased, by its own partition and at its own mount point. Beside another card, an eject reaches the card it was
// offered for and no other, whether that card is selected or not, and a card that has left is told about, not ejected,
// nor is the selected card ejected in its place.
TEST(CardActions, BuiltAloneItErasesOnlyAnOffloadedCardAndEjectsOnlyTheCardOffered)
{
    CardFolder card;
    CardFolder other;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    const QString file = u"DCIM/IMG_0001.JPG"_s;
    card.write(file, QByteArray(100, 'a'));
    other.write(u"DCIM/IMG_0002.JPG"_s, QByteArray(200, 'b'));
    auto runner = std::make_shared<FakeDiskRunner>();
    standardMachine(runner.get())->disks[1].children[0].mountPoint = card.root();
    auto eraser = std::make_shared<FakeEraser>();
    eraser->answer.mountPoint = card.root();
    ControllerParts parts;
    parts.settings.setEjectAfterOffload(false);
    CardController cards(parts.cardParts());
    CardQuestions questions(parts.questionParts(cards));
    CardActions actions(parts.actionParts(cards, questions, std::make_shared<CardFormatter>(runner, eraser)));
    QSignalSpy formatted(&actions, &CardActions::formatFinished);
    parts.mounts->add(other.root(), u"OTHER"_s);
    parts.watcher.start();
    ASSERT_TRUE(waitUntil([&] { return cards.selectedCardID() == other.root() && !cards.isScanning(); }));
    const CardVolume otherVolume = *cards.selectedCard();
    // The card arriving last takes the selection.
    parts.mounts->mount(card.root(), u"CARD"_s);
    ASSERT_TRUE(waitUntil(
        [&] { return cards.selectedCardID() == card.root() && cards.session() && !cards.isScanning(); }));
    const CardRef offered = CardRef::of(*cards.selectedCard());
    EXPECT_FALSE(actions.canFormatSelectedCard());
    actions.confirmFormat(offered);
    EXPECT_TRUE(parts.fakeWindows.confirmations.isEmpty()) << "a file without its copy: nothing to ask";
    // Asked to erase it all the same, it says why not and erases nothing.
    actions.formatCard(offered);
    EXPECT_EQ(actions.formatState(),
              FormatState::failedWith(u"“DCIM/IMG_0001.JPG” isn’t offloaded yet, so CARD wasn’t formatted."_s));
    EXPECT_FALSE(cards.isFormatting());

    const QString copy = parts.path(u"copies/IMG_0001.JPG"_s);
    ASSERT_TRUE(writeCopy(copy, QByteArray(100, 'a')));
    const std::shared_ptr<OffloadSession> session = cards.session();
    parts.ledger->add(copyOf(clipAt(session->inventory(), file), session->card().volumeIdentity(), copy), false);
    cards.select(*cards.selectedCard(), false);
    ASSERT_TRUE(waitUntil([&] { return cards.session() && !cards.isScanning(); }));
    ASSERT_TRUE(actions.canFormatSelectedCard());
    ASSERT_TRUE(actions.formatReadiness());
    EXPECT_EQ(actions.formatReadiness()->fileCount, 1);
    actions.confirmFormat(offered);
    ASSERT_EQ(parts.fakeWindows.confirmations.size(), 1);
    EXPECT_EQ(parts.fakeWindows.confirmations.first().kind, Confirmation::format);
    EXPECT_EQ(parts.fakeWindows.confirmations.first().readiness, actions.formatReadiness());
    std::exchange(parts.fakeWindows.pendingAnswer, nullptr)(false);
    EXPECT_EQ(actions.formatState(), FormatState{});

    QSignalSpy ejected(&actions, &CardActions::ejectFinished);
    // The mount points the ejector was asked to eject, in turn.
    const auto asked = [&] { return parts.ejector->ejected().join(u", ").toStdString(); };
    parts.ejector->gate.acquire(1000);
    actions.eject(offered);
    EXPECT_TRUE(actions.isEjecting());
    EXPECT_FALSE(actions.canFormatSelectedCard()) << "not while it is ejected";
    actions.formatCard(offered);
    EXPECT_FALSE(cards.isFormatting()) << "erased while it is ejected";
    parts.ejector->gate.release(1000);
    ASSERT_TRUE(ejected.wait(HangLimit::msecs));
    EXPECT_FALSE(actions.isEjecting());
    EXPECT_EQ(actions.ejectFailure(offered.volume()), std::nullopt);
    EXPECT_EQ(asked(), card.root().toStdString());
    EXPECT_EQ(formatted.count(), 0);
    EXPECT_EQ(eraser->calls.load(), 0) << "erased without a confirmed question about an offloaded card";

    ASSERT_TRUE(actions.canFormatSelectedCard());
    actions.confirmFormat(offered);
    ASSERT_EQ(parts.fakeWindows.confirmations.size(), 2);
    std::exchange(parts.fakeWindows.pendingAnswer, nullptr)(true);
    ASSERT_TRUE(formatted.wait(HangLimit::msecs));
    EXPECT_EQ(actions.formatState(), FormatState::formattedCard(u"CARD"_s));
    EXPECT_EQ(eraser->calls.load(), 1);
    EXPECT_EQ(eraser->device, u"sdb1"_s);
    EXPECT_EQ(eraser->fileSystem, u"exfat"_s);
    EXPECT_EQ(eraser->name, u"CARD"_s);
    EXPECT_EQ(eraser->expectedMountPoint, card.root());
    EXPECT_FALSE(cards.isFormatting());

    // Offered while the other card is selected, the eject still reaches the card offered.
    cards.select(otherVolume, false);
    ASSERT_TRUE(waitUntil([&] { return cards.selectedCardID() == other.root() && !cards.isScanning(); }));
    actions.eject(offered);
    ASSERT_TRUE(ejected.wait(HangLimit::msecs));
    EXPECT_EQ(actions.ejectFailure(offered.volume()), std::nullopt);
    EXPECT_EQ(asked(), QStringList({card.root(), card.root()}).join(u", ").toStdString());

    parts.mounts->unmount(card.root());
    actions.eject(offered);
    EXPECT_FALSE(actions.isEjecting());
    EXPECT_EQ(parts.fakeWindows.told, QStringList{u"“CARD” is no longer connected, so nothing was done."_s});
    EXPECT_EQ(ejected.count(), 2);
    EXPECT_EQ(asked(), QStringList({card.root(), card.root()}).join(u", ").toStdString())
        << "another card was ejected in its place";
}

// The format question holds the facts the card has now, as its row does: a copy deleted at the destination while it
// is open closes it, with the one sentence that says what changed, and nothing is erased.
TEST(CardActions, AFormatQuestionWhoseCopyIsDeletedClosesSayingWhatChanged)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    const QString file = u"DCIM/IMG_0001.JPG"_s;
    card.write(file, QByteArray(100, 'a'));
    ControllerParts parts;
    // The copies are looked at often, so that the deletion is seen soon after it happens.
    parts.copyWatchPeriodMsecs = 20;
    CardSet set(parts);
    CardController &cards = set.cards;
    parts.mounts->add(card.root(), u"CARD"_s);
    parts.watcher.start();
    ASSERT_TRUE(waitUntil([&] { return cards.session() && !cards.isScanning(); }));
    const QString copy = parts.path(u"copies/IMG_0001.JPG"_s);
    ASSERT_TRUE(writeCopy(copy, QByteArray(100, 'a')));
    const std::shared_ptr<OffloadSession> session = cards.session();
    parts.ledger->add(copyOf(clipAt(session->inventory(), file), session->card().volumeIdentity(), copy), false);
    ASSERT_TRUE(waitUntil([&] { return set.actions.canFormatSelectedCard(); }));
    set.actions.confirmFormat(CardRef::of(*cards.selectedCard()));
    ASSERT_EQ(parts.fakeWindows.confirmations.size(), 1);

    ASSERT_TRUE(QFile::remove(copy));
    ASSERT_TRUE(waitUntil([&] { return !parts.fakeWindows.withdrawn.isEmpty(); }))
        << "the question still says every file has its copy";
    EXPECT_EQ(parts.fakeWindows.withdrawn, parts.fakeWindows.confirmations);
    EXPECT_EQ(parts.status.text(), u"1 copy is no longer at the destination, so CARD wasn’t formatted."_s);
    EXPECT_TRUE(parts.fakeWindows.told.isEmpty()) << "said on the status line, not in a box over the window";
    EXPECT_FALSE(cards.isFormatting());
    EXPECT_EQ(set.actions.formatState(), FormatState{});
}

// The format question about a card stays open while another card takes the selection, and holds that card's facts,
// not the selected one's: a copy deleted at the destination closes it with the sentence that says what changed, the
// selection stays where it went, and nothing is erased.
TEST(CardActions, AFormatQuestionAboutACardTheSelectionLeftFollowsThatCardsCopies)
{
    CardFolder card;
    CardFolder other;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    const QString file = u"DCIM/IMG_0001.JPG"_s;
    card.write(file, QByteArray(100, 'a'));
    other.write(u"DCIM/IMG_0002.JPG"_s, QByteArray(200, 'b'));
    ControllerParts parts;
    CardSet set(parts);
    CardController &cards = set.cards;
    parts.mounts->add(card.root(), u"CARD"_s);
    parts.watcher.start();
    ASSERT_TRUE(waitUntil([&] { return cards.session() && !cards.isScanning(); }));
    const QString copy = parts.path(u"copies/IMG_0001.JPG"_s);
    ASSERT_TRUE(writeCopy(copy, QByteArray(100, 'a')));
    const std::shared_ptr<OffloadSession> session = cards.session();
    parts.ledger->add(copyOf(clipAt(session->inventory(), file), session->card().volumeIdentity(), copy), false);
    ASSERT_TRUE(waitUntil([&] { return set.actions.canFormatSelectedCard(); }));
    set.actions.confirmFormat(CardRef::of(*cards.selectedCard()));
    ASSERT_EQ(parts.fakeWindows.confirmations.size(), 1);

    parts.mounts->mount(other.root(), u"OTHER"_s);
    ASSERT_TRUE(waitUntil(
        [&] { return cards.selectedCardID() == other.root() && cards.session() && !cards.isScanning(); }));
    EXPECT_TRUE(parts.fakeWindows.withdrawn.isEmpty()) << "the question stays with its card";

    ASSERT_TRUE(QFile::remove(copy));
    ASSERT_TRUE(waitUntil([&] { return !parts.fakeWindows.withdrawn.isEmpty(); }))
        << "the question about CARD still says every file has its copy";
    EXPECT_EQ(parts.fakeWindows.withdrawn, parts.fakeWindows.confirmations);
    EXPECT_EQ(parts.status.text(), u"1 copy is no longer at the destination, so CARD wasn’t formatted."_s);
    EXPECT_TRUE(parts.fakeWindows.told.isEmpty()) << "said on the status line, not in a box over the window";
    EXPECT_EQ(cards.selectedCardID(), other.root());
    EXPECT_FALSE(cards.isFormatting());
    EXPECT_EQ(set.actions.formatState(), FormatState{});
}

// A last check that compares files with their copies says how far it is once it has taken long enough to say, and the
// user may stop it: the check answers at once, and the erase ends saying the card wasn't formatted while a read on it
// has not come back, the card given back; nothing is erased when the read does come back.
TEST(CardActions, ALongLastCheckTellsHowFarItIsAndStopsWhenTheUserSaysSo)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    const QStringList files{u"DCIM/IMG_0001.CR3"_s, u"DCIM/IMG_0002.CR3"_s};
    card.write(files[0], QByteArray(100, 'a'));
    card.write(files[1], QByteArray(100, 'b'));
    auto runner = std::make_shared<FakeDiskRunner>();
    standardMachine(runner.get())->disks[1].children[0].mountPoint = card.root();
    auto eraser = std::make_shared<FakeEraser>();
    eraser->answer.mountPoint = card.root();
    // The second file's reads hang until the test lets them go.
    const auto hold = std::make_shared<QSemaphore>();
    ControllerParts parts;
    // Let go before the parts wait for their work, whatever the test found.
    const auto letGo = qScopeGuard([hold] { hold->release(100); });
    parts.settings.setEjectAfterOffload(false);
    CardController cards(parts.cardParts());
    CardQuestions questions(parts.questionParts(cards));
    CardActions::Parts actionParts =
        parts.actionParts(cards, questions, std::make_shared<CardFormatter>(runner, eraser));
    actionParts.checkTiming = {0, 0};
    actionParts.sample = [hold](const QString &path, const BlockSample::Spans &spans) {
        if (path.endsWith(u"IMG_0002.CR3"))
            hold->acquire();
        return SampleRead::of(path, spans);
    };
    CardActions actions(std::move(actionParts));
    QSignalSpy finished(&actions, &CardActions::formatFinished);
    parts.mounts->add(card.root(), u"CARD"_s);
    parts.watcher.start();
    ASSERT_TRUE(waitUntil([&] { return cards.session() && !cards.isScanning(); }));
    // Copies of one size recorded without their time: the size alone cannot tell them apart.
    const std::shared_ptr<OffloadSession> session = cards.session();
    for (const QString &file : files) {
        const QString copy = parts.path(u"copies/"_s + file.section(u'/', -1));
        ASSERT_TRUE(writeCopy(copy, QByteArray(100, file == files[0] ? 'a' : 'b')));
        parts.ledger->add(copyOf(clipAt(session->inventory(), file), session->card().volumeIdentity(), copy), false);
    }
    cards.select(*cards.selectedCard(), false);
    ASSERT_TRUE(waitUntil([&] { return cards.session() && !cards.isScanning(); }));
    ASSERT_TRUE(actions.canFormatSelectedCard());
    const CardRef offered = CardRef::of(*cards.selectedCard());
    actions.confirmFormat(offered);
    std::exchange(parts.fakeWindows.pendingAnswer, nullptr)(true);

    ASSERT_TRUE(waitUntil([&] { return actions.formatState() == FormatState::comparingFiles(u"CARD"_s, 1, 2); }))
        << "the check never told how far it was";
    EXPECT_TRUE(cards.isFormatting());
    actions.stopFormatCheck(CardRef::of(CardVolume{u"/media/other"_s, u"OTHER"_s, u"0000-0000"_s}));
    EXPECT_TRUE(cards.isFormatting()) << "stopped for another card";
    actions.stopFormatCheck(offered);
    EXPECT_EQ(actions.formatState(), FormatState::formattingCard(u"CARD"_s)) << "Stop is still offered";
    ASSERT_TRUE(finished.count() > 0 || finished.wait(HangLimit::msecs)) << "Stop did not end the erase";
    EXPECT_EQ(actions.formatState(), FormatState::failedWith(u"CARD wasn’t formatted."_s));
    EXPECT_FALSE(cards.isFormatting());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(parts.ledger->entries().size() == 2 && !parts.ledger->entries().first().copyFoundWanting
                && !parts.ledger->entries().last().copyFoundWanting)
        << "a stopped check marked a copy";

    hold->release(100);
    ASSERT_TRUE(waitUntil([] { return DeviceWork::runningJobs() == 0; }));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(eraser->erasures.load(), 0);
    EXPECT_EQ(actions.formatState(), FormatState::failedWith(u"CARD wasn’t formatted."_s));
    EXPECT_EQ(finished.count(), 1);
}
