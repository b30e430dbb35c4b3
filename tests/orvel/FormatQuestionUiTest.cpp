// The format question in the window the application assembles holds the facts the card has now, as the card's row
// does: copies deleted at the destination while it is open close it, with the one sentence that says what changed,
// rather than leave it saying that every file was copied and verified; facts that change while the card may still be
// erased ask it again with them.
#include "CardApp.h"
#include "app/ModelFixture.h"
#include "app/cards/CardController.h"
#include "orvel/AppDelegate.h"
#include "ui/main/CompletionRow.h"
#include "ui/main/FormatCardButton.h"
#include "ui/main/MainWindow.h"
#include "ui/theme/ThemeProminentButton.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

TEST(FormatQuestion, CopiesDeletedWhileItIsOpenCloseItSayingWhatChanged)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    for (int i = 0; i < 3; ++i)
        card.write(QStringLiteral("DCIM/IMG_%1.JPG").arg(i), QByteArray(3000 + i, 'q'));
    QTemporaryDir destination;
    ModelMountSource *mounts = nullptr;
    RunningApp app({handMountedCards(mounts), quietRunInto(destination.path(), QStringLiteral("Asked"))});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window));
    mounts->mount(card.root(), QStringLiteral("ASKED"));
    ASSERT_TRUE(app.showsScannedCard(card.root(), 10000));
    ASSERT_TRUE(app.clickOffload(10000))
        << app.model->offloadController().offloadBlocker().value_or(QString()).toStdString();
    QPointer<CompletionRow> completion = app.waitForCompletion(30000);
    ASSERT_TRUE(completion);
    auto *format = completion->findChild<FormatCardButton *>();
    ASSERT_TRUE(format);
    ASSERT_TRUE(QTest::qWaitFor([&] { return format->button()->isVisible() && format->button()->isEnabled(); },
                                10000));
    QTest::mouseClick(format->button(), Qt::LeftButton);
    DesktopWindows &windows = app.delegate->windows();
    QPointer<QMessageBox> question = windows.openConfirmation();
    ASSERT_TRUE(question);
    ASSERT_TRUE(QTest::qWaitFor([&] { return question->isVisible(); }, 5000));

    ASSERT_EQ(app.model->ledger().count(), 3);
    for (const LedgerEntry &entry : app.model->ledger().entries())
        ASSERT_TRUE(QFile::remove(entry.destinationPath));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !question || !question->isVisible(); }, 20000))
        << "the question still says: " << question->informativeText().toStdString();
    QMessageBox *notice = windows.openNotice();
    ASSERT_TRUE(notice);
    EXPECT_TRUE(QTest::qWaitFor([&] { return notice->isVisible(); }, 5000));
    EXPECT_EQ(notice->text(), QStringLiteral("3 copies are no longer at the destination, so ASKED wasn’t formatted."));
    EXPECT_FALSE(app.model->cardController().isFormatting());
    EXPECT_TRUE(QFile::exists(card.root() + QStringLiteral("/DCIM/IMG_0.JPG")));
}

// A card found offloaded, asked about from its actions menu; the ignore list changes while the question is open. A
// pattern that matches nothing on the card leaves the question as it is; one that matches an offloaded photo changes
// what the card holds, and the question is asked again at once, with the new facts and without a word of refusal.
TEST(FormatQuestion, NewFactsWhileTheCardMayStillBeErasedAskItAgainWithThem)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    for (int i = 0; i < 3; ++i)
        card.write(QStringLiteral("DCIM/IMG_%1.JPG").arg(i), QByteArray(3000 + i, 'q'));
    QTemporaryDir destination;
    ModelMountSource *mounts = nullptr;
    RunningApp app({handMountedCards(mounts), quietRunInto(destination.path(), QStringLiteral("Again"))});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window));
    mounts->mount(card.root(), QStringLiteral("AGAIN"));
    ASSERT_TRUE(app.showsScannedCard(card.root(), 10000));
    ASSERT_TRUE(app.clickOffload(10000))
        << app.model->offloadController().offloadBlocker().value_or(QString()).toStdString();
    QPointer<CompletionRow> completion = app.waitForCompletion(30000);
    ASSERT_TRUE(completion);
    // "Done": the card is shown again as it is now, every file with its copy.
    CardController &cards = app.model->cardController();
    QSignalSpy scanned(&cards, &CardController::scanFinished);
    QTest::mouseClick(completion->doneButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !scanned.isEmpty() && !cards.isScanning(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.model->cardActions().canFormatSelectedCard(); }, 10000));

    ASSERT_TRUE(app.triggerCardAction(QStringLiteral("Format Card…")));
    DesktopWindows &windows = app.delegate->windows();
    QPointer<QMessageBox> first = windows.openConfirmation();
    ASSERT_TRUE(first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->isVisible(); }, 5000));
    EXPECT_TRUE(first->informativeText().startsWith(QStringLiteral("All 3 files"))) << first->informativeText().toStdString();
    EXPECT_FALSE(first->informativeText().contains(QStringLiteral("ignored"))) << first->informativeText().toStdString();

    const auto ignoring = [&](const QString &pattern) {
        FileRules rules = app.model->settings().fileRules();
        rules.ignorePatterns.append(pattern);
        scanned.clear();
        app.model->settings().setFileRules(rules);
        return QTest::qWaitFor([&] { return !scanned.isEmpty() && !cards.isScanning(); }, 10000);
    };
    ASSERT_TRUE(ignoring(QStringLiteral("*.XYZ"))) << "the card was not scanned again with the ignore list";
    QCoreApplication::processEvents();
    EXPECT_TRUE(first && first->isVisible()) << "the same facts closed the question";
    EXPECT_EQ(windows.openConfirmation(), first.data());

    ASSERT_TRUE(ignoring(QStringLiteral("IMG_2.JPG"))) << "the card was not scanned again with the ignore list";
    QPointer<QMessageBox> again;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            again = windows.openConfirmation();
            return again && again != first && again->isVisible();
        },
        5000))
        << "the question was not asked again";
    EXPECT_TRUE(!first || !first->isVisible()) << "the question with the facts of before is still open";
    EXPECT_TRUE(again->informativeText().startsWith(QStringLiteral("All 2 files"))) << again->informativeText().toStdString();
    EXPECT_TRUE(again->informativeText().contains(QStringLiteral("1 ignored item")))
        << again->informativeText().toStdString();
    EXPECT_EQ(windows.openNotice(), nullptr) << "a refusal was told: " << windows.openNotice()->text().toStdString();
    EXPECT_FALSE(cards.isFormatting());
    again->reject();
}
