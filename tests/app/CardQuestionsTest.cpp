#include "ControllerFixture.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Built from its parts alone, beside the card controller it names: a question stays with the card it was asked about
// while another card takes the selection, closes by itself with one sentence when its card leaves (its answer then
// does nothing), and a menu withdrawn from a card that left says so; a card still connected is acted on when the
// user confirms.
TEST(CardQuestions, BuiltAloneAQuestionStaysWithItsCardAndClosesWhenItLeaves)
{
    CardFolder first;
    CardFolder second;
    ORVEL_REQUIRE_CARD_FOLDERS(first);
    first.write(u"DCIM/IMG_0001.JPG"_s, QByteArray(100, 'a'));
    second.write(u"DCIM/IMG_0002.JPG"_s, QByteArray(100, 'b'));
    ControllerParts parts;
    CardController cards(parts.cardParts());
    CardQuestions questions(parts.questionParts(cards));
    // What happened on its own is said on the status line, never told in a box over the window.
    QStringList said;
    QObject::connect(&parts.status, &StatusLine::textChanged, [&] { said.append(parts.status.text()); });
    parts.mounts->add(first.root(), u"FIRST"_s);
    parts.watcher.start();
    ASSERT_TRUE(waitUntil([&] { return cards.session() && !cards.isScanning(); }));
    const CardRef asked = CardRef::of(*cards.selectedCard());
    int done = 0;
    questions.askAbout(asked, {Confirmation::forgetHistory, asked.name, 1, std::nullopt}, [&] { ++done; });
    ASSERT_EQ(parts.fakeWindows.confirmations.size(), 1);

    parts.mounts->mount(second.root(), u"SECOND"_s);
    ASSERT_EQ(cards.selectedCardID(), second.root());
    EXPECT_TRUE(parts.fakeWindows.withdrawn.isEmpty()) << "the question stays with its card";
    parts.mounts->unmount(first.root());
    ASSERT_EQ(parts.fakeWindows.withdrawn.size(), 1);
    EXPECT_EQ(parts.fakeWindows.withdrawn.first(), parts.fakeWindows.confirmations.first());
    EXPECT_EQ(said, QStringList{u"“FIRST” was removed, so its history wasn’t forgotten."_s});
    EXPECT_EQ(done, 0);

    questions.menuWithdrawn(asked);
    const CardRef stays = CardRef::of(*cards.selectedCard());
    questions.menuWithdrawn(stays);
    EXPECT_EQ(said,
              (QStringList{u"“FIRST” was removed, so its history wasn’t forgotten."_s,
                           u"“FIRST” was removed, so nothing was done to it."_s}));
    EXPECT_TRUE(parts.fakeWindows.told.isEmpty()) << parts.fakeWindows.told.join(u'\n').toStdString();

    questions.askAbout(stays, {Confirmation::reoffloadEverything, stays.name, 1, std::nullopt}, [&] { ++done; });
    ASSERT_EQ(parts.fakeWindows.confirmations.size(), 2);
    std::exchange(parts.fakeWindows.pendingAnswer, nullptr)(true);
    EXPECT_EQ(done, 1);
}
