// The format question in the window the application assembles holds the facts the card has now, as the card's row
// does: copies deleted at the destination while it is open close it, with the one sentence that says what changed,
// rather than leave it saying that every file was copied and verified; facts that change while the card may still be
// erased ask it again with them. So do the format and forget questions about a card while another card that came
// meanwhile is selected.
#include "CardApp.h"
#include "app/ModelFixture.h"
#include "app/cards/CardController.h"
#include "engine/FakeDisks.h"
#include "platform/DeviceWork.h"
#include "orvel/AppDelegate.h"
#include "support/SentencePrinters.h"
#include "ui/main/CardStageView.h"
#include "ui/main/ContentView.h"
#include "ui/main/CompletionRow.h"
#include "ui/main/FormatCardButton.h"
#include "ui/main/FormatStatusLine.h"
#include "ui/main/models/CardListModel.h"
#include "ui/main/MainWindow.h"
#include "ui/main/OffloadBar.h"
#include "ui/main/ReadyRow.h"
#include "ui/main/SymbolLabel.h"
#include "ui/theme/ThemeProminentButton.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

TEST(FormatQuestion, CopiesDeletedWhileItIsOpenCloseItSayingWhatChanged)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    for (int i = 0; i < 3; ++i)
        card.write(QStringLiteral("DCIM/IMG_%1.JPG").arg(i), QByteArray(3000 + i, 'q'));
    QTemporaryDir destination;
    ModelMountSource *mounts = nullptr;
    RunningApp app({handMountedCards(mounts), quietRunInto(destination.path(), QStringLiteral("Asked"))});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window, HangLimit::msecs));
    mounts->mount(card.root(), QStringLiteral("ASKED"));
    ASSERT_TRUE(app.showsScannedCard(card.root(), HangLimit::msecs));
    ASSERT_TRUE(app.clickOffload(HangLimit::msecs))
        << app.model->offloadController().offloadBlocker().value_or(QString()).toStdString();
    QPointer<CompletionRow> completion = app.waitForCompletion(HangLimit::copyMsecs);
    ASSERT_TRUE(completion);
    auto *format = completion->findChild<FormatCardButton *>();
    ASSERT_TRUE(format);
    ASSERT_TRUE(waitUntil([&] { return format->button()->isVisible() && format->button()->isEnabled(); }));
    QTest::mouseClick(format->button(), Qt::LeftButton);
    DesktopWindows &windows = app.delegate->windows();
    QPointer<QMessageBox> question = windows.openConfirmation();
    ASSERT_TRUE(question);
    ASSERT_TRUE(waitUntil([&] { return question->isVisible(); }));

    ASSERT_EQ(app.model->ledger().count(), 3);
    for (const LedgerEntry &entry : app.model->ledger().entries())
        ASSERT_TRUE(QFile::remove(entry.destinationPath));
    ASSERT_TRUE(waitUntil([&] { return !question || !question->isVisible(); }))
        << "the question still says: " << question->informativeText().toStdString();
    // Said on the window's status line, not in a box over it: nothing the user asked for.
    auto *status = app.window->findChild<QLabel *>(QStringLiteral("statusNotice"));
    ASSERT_TRUE(status);
    EXPECT_TRUE(waitUntil([&] { return status->isVisible(); }));
    EXPECT_EQ(status->text(), QStringLiteral("3 copies are no longer at the destination, so ASKED wasn’t formatted."));
    EXPECT_EQ(windows.openNotice(), nullptr) << "a box over the window says: " << windows.openNotice()->text().toStdString();
    EXPECT_FALSE(app.model->cardController().isFormatting());
    EXPECT_TRUE(QFile::exists(card.root() + QStringLiteral("/DCIM/IMG_0.JPG")));
}

namespace {

// Offloads the card the test mounted at `root` through the window, until the finished run's row offers to format it:
// that row's format button, or none when the window never got that far.
FormatCardButton *offloadUntilReadyToFormat(const RunningApp &app, const QString &root)
{
    if (!app.showsScannedCard(root, HangLimit::msecs) || !app.clickOffload(HangLimit::msecs))
        return nullptr;
    CompletionRow *completion = app.waitForCompletion(HangLimit::msecs);
    auto *format = completion ? completion->findChild<FormatCardButton *>() : nullptr;
    if (!format
        || !waitUntil([&] { return format->button()->isVisible() && format->button()->isEnabled(); }))
        return nullptr;
    return format;
}

// The question the format button opens, once it shows.
QPointer<QMessageBox> askToFormat(const RunningApp &app, FormatCardButton &format)
{
    QTest::mouseClick(format.button(), Qt::LeftButton);
    QPointer<QMessageBox> question = app.delegate->windows().openConfirmation();
    if (!question || !waitUntil([&] { return question->isVisible(); }))
        return nullptr;
    return question;
}

// Mounts `other`, which comes beside the card the user works with, and selects it as the user would once it is
// listed; waits until it is scanned.
bool anotherCardTakesTheSelection(const RunningApp &app, ModelMountSource &mounts, const CardFolder &other)
{
    mounts.mount(other.root(), QStringLiteral("OTHER"));
    CardListModel *rows = app.content->cardStage()->rows();
    std::optional<CardVolume> listed;
    const bool came = waitUntil(
        [&] {
            for (const CardStage::Row &row : rows->rows()) {
                if (row.card.url == other.root())
                    listed = row.card;
            }
            return listed.has_value();
        });
    if (!came)
        return false;
    if (app.model->cardController().selectedCardID() != other.root())
        app.model->cardController().select(*listed, false);
    return app.showsScannedCard(other.root(), HangLimit::msecs)
        && app.model->cardController().selectedCardID() == other.root();
}

} // namespace

// The card asked about is offloaded and the question open when another card arrives and takes the selection; one of
// the asked card's copies is then deleted at the destination. The question follows the card it is about: it closes
// with the sentence that says what changed, the other card stays selected, and nothing is erased.
TEST(FormatQuestion, ItFollowsItsOwnCardWhileAnotherCardIsSelected)
{
    CardFolder card;
    CardFolder other;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    for (int i = 0; i < 4; ++i)
        card.write(QStringLiteral("DCIM/IMG_%1.JPG").arg(i), QByteArray(3000 + i, 'q'));
    other.write(QStringLiteral("DCIM/IMG_9.JPG"), QByteArray(2000, 'o'));
    QTemporaryDir destination;
    ModelMountSource *mounts = nullptr;
    RunningApp app({handMountedCards(mounts), quietRunInto(destination.path(), QStringLiteral("Asked"))});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window, HangLimit::msecs));
    mounts->mount(card.root(), QStringLiteral("ASKED"));
    FormatCardButton *format = offloadUntilReadyToFormat(app, card.root());
    ASSERT_TRUE(format) << app.model->offloadController().offloadBlocker().value_or(QString()).toStdString();
    QPointer<QMessageBox> question = askToFormat(app, *format);
    ASSERT_TRUE(question);
    const QString asked = question->informativeText();
    ASSERT_TRUE(anotherCardTakesTheSelection(app, *mounts, other));
    ASSERT_TRUE(question && question->isVisible()) << "the question stays with its card";

    ASSERT_EQ(app.model->ledger().count(), 4);
    ASSERT_TRUE(QFile::remove(app.model->ledger().entries().constFirst().destinationPath));
    ASSERT_TRUE(waitUntil([&] { return !question || !question->isVisible(); }))
        << "the question still says: " << asked.toStdString();
    auto *status = app.window->findChild<QLabel *>(QStringLiteral("statusNotice"));
    ASSERT_TRUE(status);
    EXPECT_TRUE(waitUntil([&] { return status->isVisible(); }));
    EXPECT_EQ(status->text(), QStringLiteral("1 copy is no longer at the destination, so ASKED wasn’t formatted."));
    EXPECT_EQ(app.delegate->windows().openNotice(), nullptr)
        << "a box over the window says: " << app.delegate->windows().openNotice()->text().toStdString();
    EXPECT_EQ(app.model->cardController().selectedCardID(), other.root());
    EXPECT_FALSE(app.model->cardController().isFormatting());
    EXPECT_TRUE(QFile::exists(card.root() + QStringLiteral("/DCIM/IMG_0.JPG")));
}

// The forget question, asked from the actions of a card ready to format, says that forgetting takes that away. Another
// card takes the selection and one of the asked card's copies is deleted: the question is asked again about the same
// card, without those words but saying what changed, and cancelling it forgets nothing.
TEST(ForgetQuestion, ItSpeaksOfFormattingOnlyWhileItsOwnCardIsReadyWhileAnotherCardIsSelected)
{
    CardFolder card;
    CardFolder other;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    for (int i = 0; i < 2; ++i)
        card.write(QStringLiteral("DCIM/IMG_%1.JPG").arg(i), QByteArray(3000 + i, 'f'));
    other.write(QStringLiteral("DCIM/IMG_9.JPG"), QByteArray(2000, 'o'));
    QTemporaryDir destination;
    ModelMountSource *mounts = nullptr;
    RunningApp app({handMountedCards(mounts), quietRunInto(destination.path(), QStringLiteral("Forget"))});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window, HangLimit::msecs));
    mounts->mount(card.root(), QStringLiteral("ASKED"));
    ASSERT_TRUE(offloadUntilReadyToFormat(app, card.root()));
    auto *stage = app.window->findChild<CardStageView *>();
    ASSERT_TRUE(stage);
    ASSERT_TRUE(waitUntil([&] { return stage->actionsTakePresses(); }));
    QMenu *menu = stage->openActionsMenu();
    ASSERT_TRUE(menu);
    QAction *forget = nullptr;
    for (QAction *action : menu->actions())
        if (action->text() == QStringLiteral("Forget This Card’s History…"))
            forget = action;
    ASSERT_TRUE(forget && forget->isEnabled());
    forget->trigger();
    menu->close();
    const QString losesReadiness = QStringLiteral("Until this card is offloaded again, it won’t be ready to format.");
    QPointer<QMessageBox> question = app.delegate->windows().openConfirmation();
    ASSERT_TRUE(question);
    ASSERT_TRUE(waitUntil([&] { return question->isVisible(); }));
    EXPECT_TRUE(question->informativeText().contains(losesReadiness)) << question->informativeText().toStdString();
    ASSERT_TRUE(anotherCardTakesTheSelection(app, *mounts, other));
    ASSERT_TRUE(question && question->isVisible()) << "the question stays with its card";

    ASSERT_TRUE(QFile::remove(app.model->ledger().entries().constFirst().destinationPath));
    const auto askedAgain = [&]() -> QMessageBox * {
        QMessageBox *open = app.delegate->windows().openConfirmation();
        return open && open != question && open->isVisible() ? open : nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return askedAgain() != nullptr; }))
        << "the question still says: " << (question ? question->informativeText().toStdString() : std::string());
    QMessageBox *again = askedAgain();
    EXPECT_FALSE(question && question->isVisible());
    EXPECT_EQ(again->text(), QStringLiteral("Forget the offload history of “ASKED”?"));
    EXPECT_FALSE(again->informativeText().contains(losesReadiness)) << again->informativeText().toStdString();
    EXPECT_TRUE(again->informativeText().startsWith(
        QStringLiteral("1 copy is no longer at the destination, so ASKED isn’t ready to format any more.\n\nOrvel "
                       "will forget the 2 files")))
        << "what changed: " << again->informativeText().toStdString();
    again->reject();
    EXPECT_EQ(app.model->ledger().count(), 2);
    EXPECT_EQ(app.model->cardController().selectedCardID(), other.root());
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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window, HangLimit::msecs));
    mounts->mount(card.root(), QStringLiteral("AGAIN"));
    ASSERT_TRUE(app.showsScannedCard(card.root(), HangLimit::msecs));
    ASSERT_TRUE(app.clickOffload(HangLimit::msecs))
        << app.model->offloadController().offloadBlocker().value_or(QString()).toStdString();
    QPointer<CompletionRow> completion = app.waitForCompletion(HangLimit::copyMsecs);
    ASSERT_TRUE(completion);
    // "Done": the card is shown again as it is now, every file with its copy.
    CardController &cards = app.model->cardController();
    QSignalSpy scanned(&cards, &CardController::scanFinished);
    QTest::mouseClick(completion->doneButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !scanned.isEmpty() && !cards.isScanning(); }));
    ASSERT_TRUE(waitUntil([&] { return app.model->cardActions().canFormatSelectedCard(); }));

    ASSERT_TRUE(app.triggerCardAction(QStringLiteral("Format Card…")));
    DesktopWindows &windows = app.delegate->windows();
    QPointer<QMessageBox> first = windows.openConfirmation();
    ASSERT_TRUE(first);
    ASSERT_TRUE(waitUntil([&] { return first->isVisible(); }));
    EXPECT_TRUE(first->informativeText().startsWith(QStringLiteral("All 3 files"))) << first->informativeText().toStdString();
    EXPECT_FALSE(first->informativeText().contains(QStringLiteral("ignored"))) << first->informativeText().toStdString();

    const auto ignoring = [&](const QString &pattern) {
        FileRules rules = app.model->settings().fileRules();
        rules.ignorePatterns.append(pattern);
        scanned.clear();
        app.model->settings().setFileRules(rules);
        return waitUntil([&] { return !scanned.isEmpty() && !cards.isScanning(); });
    };
    ASSERT_TRUE(ignoring(QStringLiteral("*.XYZ"))) << "the card was not scanned again with the ignore list";
    QCoreApplication::processEvents();
    EXPECT_TRUE(first && first->isVisible()) << "the same facts closed the question";
    EXPECT_EQ(windows.openConfirmation(), first.data());

    ASSERT_TRUE(ignoring(QStringLiteral("IMG_2.JPG"))) << "the card was not scanned again with the ignore list";
    QPointer<QMessageBox> again;
    ASSERT_TRUE(waitUntil(
        [&] {
            again = windows.openConfirmation();
            return again && again != first && again->isVisible();
        }))
        << "the question was not asked again";
    EXPECT_TRUE(!first || !first->isVisible()) << "the question with the facts of before is still open";
    EXPECT_TRUE(again->informativeText().startsWith(QStringLiteral("All 2 files"))) << again->informativeText().toStdString();
    EXPECT_TRUE(again->informativeText().contains(QStringLiteral("1 ignored item")))
        << again->informativeText().toStdString();
    EXPECT_EQ(windows.openNotice(), nullptr) << "a refusal was told: " << windows.openNotice()->text().toStdString();
    EXPECT_FALSE(cards.isFormatting());
    again->reject();
}

// The copies' folder was moved into a hidden folder of the card, its entries naming the copies by path, and the card
// scanned again sets that folder aside as an ignored item. "Format Card…" asks nothing, so no question calls the files
// verified and their folder an ignored item erased too: the card's row says where the copies are and that the card
// can't be formatted until they are on another drive.
TEST(FormatQuestion, CopiesOnTheCardItselfAreNamedInsteadOfAsking)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    for (int i = 0; i < 2; ++i)
        card.write(QStringLiteral("DCIM/IMG_%1.JPG").arg(i), QByteArray(3000 + i, 'h'));
    QTemporaryDir destinations;
    const QString destination = destinations.path() + QStringLiteral("/Footage");
    ASSERT_TRUE(QDir().mkpath(destination));
    ModelMountSource *mounts = nullptr;
    RunningApp app({handMountedCards(mounts), quietRunInto(destination, QStringLiteral("Onboard"))});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window, HangLimit::msecs));
    mounts->mount(card.root(), QStringLiteral("ONBOARD"));
    ASSERT_TRUE(app.showsScannedCard(card.root(), HangLimit::msecs));
    ASSERT_TRUE(app.clickOffload(HangLimit::msecs))
        << app.model->offloadController().offloadBlocker().value_or(QString()).toStdString();
    QPointer<CompletionRow> completion = app.waitForCompletion(HangLimit::copyMsecs);
    ASSERT_TRUE(completion);
    ASSERT_EQ(app.model->ledger().count(), 2);

    const QString onCard = card.root() + QStringLiteral("/.Footage");
    ASSERT_TRUE(QDir().rename(destination, onCard));
    for (LedgerEntry entry : app.model->ledger().entries()) {
        ASSERT_TRUE(entry.destinationPath.startsWith(destination + u'/'));
        entry.destinationPath = onCard + entry.destinationPath.mid(destination.size());
        entry.copyFileSystem.clear();
        entry.copyPathInFileSystem.clear();
        app.model->ledger().add(entry, false);
    }
    // "Done": the card is shown again as it is now.
    CardController &cards = app.model->cardController();
    QSignalSpy scanned(&cards, &CardController::scanFinished);
    QTest::mouseClick(completion->doneButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !scanned.isEmpty() && !cards.isScanning(); }));
    ASSERT_TRUE(waitUntil([&] { return app.model->cardActions().canFormatSelectedCard(); }));
    const std::optional<FormatReadiness> ready = app.model->cardActions().formatReadiness();
    ASSERT_TRUE(ready && ready->copiesFolder && ready->copiesFolder->startsWith(onCard + u'/'));
    ASSERT_EQ(ready->ignoredItems, 1);

    ASSERT_TRUE(app.triggerCardAction(QStringLiteral("Format Card…")));
    auto *stage = app.window->findChild<CardStageView *>();
    ASSERT_TRUE(stage);
    const CardStage::FormatStatus said{
        CardStage::FormatStatus::refused,
        QStringLiteral("Orvel’s copies of the files on “ONBOARD” are on the card itself, in “%1”, so the card can’t be "
                       "formatted until they’re on another drive.")
            .arg(*ready->copiesFolder)};
    EXPECT_TRUE(waitUntil([&] { return stage->rows()->formatStatus() == said; }))
        << stage->rows()->formatStatus().text.toStdString();
    QMessageBox *question = app.delegate->windows().openConfirmation();
    EXPECT_EQ(question, nullptr) << "asked: " << question->informativeText().toStdString();
    EXPECT_FALSE(cards.isFormatting());
    EXPECT_TRUE(QFile::exists(card.root() + QStringLiteral("/DCIM/IMG_0.JPG")));
}

// A card ready to format is pulled while its finished run's row is shown: the row says the card is gone, and neither
// it nor the card's row offers to format it or calls it ready.
TEST(FormatQuestion, APulledCardIsNeitherCalledReadyNorOfferedForFormatting)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    for (int i = 0; i < 2; ++i)
        card.write(QStringLiteral("DCIM/IMG_%1.JPG").arg(i), QByteArray(3000 + i, 'p'));
    QTemporaryDir destination;
    ModelMountSource *mounts = nullptr;
    RunningApp app({handMountedCards(mounts), quietRunInto(destination.path(), QStringLiteral("Pulled"))});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window, HangLimit::msecs));
    mounts->mount(card.root(), QStringLiteral("PULLED"));
    FormatCardButton *format = offloadUntilReadyToFormat(app, card.root());
    ASSERT_TRUE(format) << app.model->offloadController().offloadBlocker().value_or(QString()).toStdString();
    CompletionRow *completion = app.waitForCompletion(HangLimit::msecs);
    ASSERT_TRUE(completion);
    auto *badge = completion->findChild<FormatStatusLine *>();
    ASSERT_TRUE(badge);
    ASSERT_TRUE(badge->isVisible() && badge->status().kind == CardStage::FormatStatus::ready);

    mounts->unmount(card.root());
    ASSERT_TRUE(waitUntil([&] { return completion->countLine().contains(QStringLiteral("card ejected")); }))
        << completion->countLine().toStdString();
    EXPECT_FALSE(badge->isVisible()) << "beside “card ejected”: " << badge->status().text.toStdString();
    EXPECT_FALSE(format->isVisible() && format->button()->isEnabled());
    EXPECT_FALSE(app.model->cardActions().canFormatSelectedCard());
    auto *stage = app.window->findChild<CardStageView *>();
    ASSERT_TRUE(stage);
    EXPECT_EQ(stage->rows()->formatStatus().kind, CardStage::FormatStatus::none) << stage->rows()->formatStatus().text.toStdString();
}

// The last look before an erase says how far its comparing is in the offload bar's status line too, with Stop right
// beside it: pressed there, the erase ends saying the card wasn't formatted while a read on it has not come back, and
// nothing is erased.
TEST(FormatQuestion, TheStopBesideTheComparingLineInTheStatusLineStopsTheLastLook)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    for (const QString &name : {QStringLiteral("DCIM/IMG_0001.CR3"), QStringLiteral("DCIM/IMG_0002.CR3")}) {
        // A burst: one size and one second, so that the look compares bytes.
        const QString path = card.write(name, QByteArray(3000, name.endsWith(u"1.CR3") ? 'a' : 'b'));
        const timespec shot[2] = {{1700000000, 0}, {1700000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), shot, 0), 0);
    }
    QTemporaryDir destination;
    auto runner = std::make_shared<FakeDiskRunner>();
    standardMachine(runner.get())->disks[1].children[0].mountPoint = card.root();
    auto eraser = std::make_shared<FakeEraser>();
    eraser->answer.mountPoint = card.root();
    // The second file's reads hang until the test lets them go.
    const auto hold = std::make_shared<QSemaphore>();
    const auto letGo = qScopeGuard([hold] { hold->release(100); });
    ModelMountSource *mounts = nullptr;
    RunningApp app({[&](AppModel::Parts &parts, const QString &folder) {
                        handMountedCards(mounts)(parts, folder);
                        parts.formatter = std::make_shared<CardFormatter>(runner, eraser);
                        parts.formatCheckTiming = FormatCheckRun::Timing{0, 0};
                        parts.formatCheckSample = [hold](const QString &path, const BlockSample::Spans &spans) {
                            if (path.endsWith(u"IMG_0002.CR3"))
                                hold->acquire();
                            return SampleRead::of(path, spans);
                        };
                    },
                    quietRunInto(destination.path(), QStringLiteral("Stopped"))});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window, HangLimit::msecs));
    mounts->mount(card.root(), QStringLiteral("CARD"));
    ASSERT_TRUE(offloadUntilReadyToFormat(app, card.root()));
    // Done with the run: the bar is back to its status line and the Offload button.
    app.model->cardController().finishSession();
    ASSERT_TRUE(app.showsScannedCard(card.root(), HangLimit::msecs));
    auto *bar = app.window->findChild<OffloadBar *>();
    ASSERT_TRUE(bar);
    ASSERT_TRUE(waitUntil([&] { return bar->readyRow() != nullptr; }));
    ASSERT_TRUE(app.model->cardActions().canFormatSelectedCard());

    app.model->cardActions().confirmFormat(CardRef::of(*app.model->cardController().selectedCard()));
    QPointer<QMessageBox> question = app.delegate->windows().openConfirmation();
    ASSERT_TRUE(question && waitUntil([&] { return question->isVisible(); }));
    QAbstractButton *erase = destructiveButton(*question);
    ASSERT_TRUE(erase);
    QTest::mouseClick(erase, Qt::LeftButton);

    ReadyRow *ready = bar->readyRow();
    ASSERT_TRUE(ready);
    ASSERT_TRUE(waitUntil(
        [&] { return ready->statusLine()->text() == QStringLiteral("Comparing 1 of 2 files…"); }))
        << ready->statusLine()->text().toStdString();
    QPushButton *stop = ready->stopCheckButton();
    ASSERT_TRUE(waitUntil([&] { return stop->isVisible(); }));
    // Beside the words, not across the bar from them.
    EXPECT_LT(stop->geometry().left() - ready->statusLine()->geometry().right(), 40);
    ASSERT_TRUE(app.model->isFormatting());
    QSignalSpy finished(&app.model->cardActions(), &CardActions::formatFinished);
    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_FALSE(stop->isVisible()) << "Stop is still offered once pressed";
    ASSERT_TRUE(finished.count() > 0 || finished.wait(HangLimit::msecs)) << "Stop did not end the erase";
    EXPECT_FALSE(app.model->isFormatting());
    EXPECT_EQ(app.model->cardActions().formatState(), FormatState::failedWith(QStringLiteral("CARD wasn’t formatted.")));
    EXPECT_FALSE(stop->isVisible());

    hold->release(100);
    ASSERT_TRUE(waitUntil([] { return DeviceWork::runningJobs() == 0; }));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(eraser->erasures.load(), 0);
    EXPECT_FALSE(app.model->isFormatting());
}
