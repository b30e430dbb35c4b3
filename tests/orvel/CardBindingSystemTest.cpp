// Several cards at once, in the window the application assembles, with real exFAT cards mounted through UDisks2:
// a run keeps its card from the press of Offload, and every card action lands on the card it was offered for. A card's
// menu and its questions stay with their card while other cards come and go and take the selection, act on that card,
// and close, saying what was not done, only when that card leaves.
#include "RunningApp.h"
#include "app/AppModel.h"
#include "app/destination/DestinationFacts.h"
#include "orvel/AppDelegate.h"
#include "support/CardImage.h"
#include "support/SentencePrinters.h"
#include "ui/main/CardStageView.h"
#include "ui/main/CompletionRow.h"
#include "ui/main/FormatCardButton.h"
#include "ui/main/MainWindow.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>

namespace {

const QStringList photos{QStringLiteral("DCIM/100CANON/IMG_0001.JPG"), QStringLiteral("DCIM/100CANON/IMG_0002.JPG"),
                         QStringLiteral("DCIM/100CANON/IMG_0003.JPG")};

// Holds every reading of the destination while it is shut: a start that reads it meanwhile is still being planned.
struct ReadingGate
{
    std::atomic<bool> shut{false};
    QSemaphore passes;

    DestinationFacts read(const QString &path)
    {
        if (shut)
            passes.acquire();
        return DestinationFacts::read(path);
    }
    void open()
    {
        shut = false;
        passes.release(1000);
    }
};

// Made before the application, whose settings name it.
struct DeskParts
{
    QTemporaryDir destination;
    ReadingGate gate;
};

// The running application on the system's real mounts (the build's test cards only), UDisks2 and disk tools.
struct Desk : DeskParts, RunningApp
{
    Desk()
        : RunningApp({[this](AppModel::Parts &parts, const QString &) {
                          parts.destinationReader = [this](const QString &path) { return gate.read(path); };
                      },
                      [this](AppModel &model) {
                          model.settings().setLastProject(QStringLiteral("Binding"));
                          model.settings().setDestinationPath(destination.path());
                          model.settings().setAskToImport(false);
                          model.settings().setEjectAfterOffload(false);
                      }})
    {
    }
    ~Desk() { gate.open(); }

    CardController &cards() const { return model->cardController(); }
    CardActions &actions() const { return model->cardActions(); }

    std::optional<CardVolume> listed(const QString &mountPoint) const
    {
        for (const CardVolume &card : model->watcher().cards())
            if (card.url == mountPoint)
                return card;
        return std::nullopt;
    }

    bool waitForScan(const QString &mountPoint) const
    {
        return waitUntil(
            [&] {
                return model->cardController().session() && model->cardController().session()->card().url == mountPoint
                    && !model->cardController().isScanning();
            });
    }

    // A partitioned card with photos on it (Orvel erases partitions only), listed by the application.
    std::unique_ptr<CardImage> insert(const QString &label) const
    {
        QString error;
        auto image = CardImage::createPartitioned(64, label, &error);
        EXPECT_TRUE(image) << error.toStdString();
        if (!image)
            return nullptr;
        for (int i = 0; i < photos.size(); ++i)
            image->write(photos[i], QByteArray(20000 + i, char('a' + i)));
        if (!waitUntil([&] { return listed(image->mountPoint()).has_value(); }))
            return ADD_FAILURE() << label.toStdString() << " was not listed", nullptr;
        return image;
    }

    // Selects the card, scanned again now that its photos are on it.
    bool select(const CardImage &image) const
    {
        const std::optional<CardVolume> card = listed(image.mountPoint());
        if (!card)
            return false;
        cards().select(*card, false);
        return waitForScan(card->url);
    }

    // Every photo of the card copied and recorded, "Done" pressed: the card is selected, with a history and ready to be
    // erased.
    bool offload(const CardImage &image) const
    {
        if (!select(image) || !clickOffload(HangLimit::msecs) || !waitForCompletion(HangLimit::copyMsecs))
            return false;
        cards().finishSession();
        return waitForScan(image.mountPoint()) && erasable(image);
    }

    // A card inserted and offloaded as offload() leaves it; null when either did not happen.
    std::unique_ptr<CardImage> insertOffloaded(const QString &label) const
    {
        auto image = insert(label);
        if (!image || !offload(*image))
            return nullptr;
        return image;
    }

    bool erasable(const CardImage &image) const
    {
        return waitUntil(
            [&] {
                return model->cardController().selectedCardID() == image.mountPoint()
                    && model->cardActions().canFormatSelectedCard()
                    && model->historyController().selectedCardHistoryCount() > 0;
            });
    }

    // Its photos, untouched, and still there to be seen.
    bool intact(const CardImage &image) const
    {
        return listed(image.mountPoint()).has_value()
            && std::all_of(photos.cbegin(), photos.cend(),
                           [&](const QString &photo) { return QFile::exists(image.path(photo)); });
    }

    CardStageView *stage() const { return window->findChild<CardStageView *>(QStringLiteral("cardStage")); }

    // The actions take a press: the moment after the rows changed without the user (a card came, went or was
    // selected by the model) has passed.
    bool actionsTakePresses() const
    {
        return waitUntil([&] { return stage()->actionsTakePresses(); });
    }

    // The pointer moved onto `point` of the card list, from beside it.
    void moveOnto(const QPoint &point) const
    {
        QWidget *viewport = stage()->list()->viewport();
        QTest::mouseMove(viewport, point + QPoint(1, 0));
        QTest::mouseMove(viewport, point);
    }

    // The selected card's actions menu as a click on its button opens it.
    QMenu *openActions() const
    {
        if (!actionsTakePresses())
            return nullptr;
        const QRect button = stage()->actionsButtonRect();
        if (button.isEmpty())
            return nullptr;
        // The user moves onto the button first: a click the pointer did not move to since the rows changed under it
        // is not taken for the user's.
        moveOnto(button.center());
        QTest::mouseClick(stage()->list()->viewport(), Qt::LeftButton, {}, button.center());
        return openMenu();
    }

    // The selected card's context menu, as a right click on its row opens it.
    QMenu *openContextMenu() const
    {
        QListView *list = stage()->list();
        if (!actionsTakePresses())
            return nullptr;
        const QRect button = stage()->actionsButtonRect();
        if (button.isEmpty())
            return nullptr;
        const QPoint point(list->viewport()->width() / 3, button.center().y());
        moveOnto(point);
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, list->viewport()->mapToGlobal(point));
        QApplication::sendEvent(list->viewport(), &event);
        return openMenu();
    }

    QMenu *openMenu() const
    {
        QMenu *menu = nullptr;
        const auto opened = [&] {
            for (QMenu *open : stage()->findChildren<QMenu *>())
                if (open->isVisible())
                    menu = open;
            return menu != nullptr;
        };
        return waitUntil(opened) ? menu : nullptr;
    }

    // Clicks the menu's item, as the user does.
    static bool choose(QMenu &menu, const QString &item)
    {
        for (QAction *action : menu.actions())
            if (action->text() == item && action->isEnabled()) {
                QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action).center());
                return true;
            }
        return false;
    }

    QMessageBox *waitForQuestion() const
    {
        QMessageBox *box = nullptr;
        return waitUntil([&] { return (box = question()) != nullptr; }) ? box : nullptr;
    }

    mutable QString m_taken; // the status line's sentence takeNotice() took last

    QMessageBox *question() const
    {
        QMessageBox *box = delegate->windows().openConfirmation();
        return box && box->isVisible() ? box : nullptr;
    }

    // The sentence the application said last on its own, taken from the window's status line: waited for when one is
    // `expected`, else read as it stands (empty when none came since the last one taken). What happens on its own is
    // never told in a box over the window: one open is returned as such, and fails the test's comparison.
    QString takeNotice(bool expected) const
    {
        if (QMessageBox *box = delegate->windows().openNotice(); box && box->isVisible())
            return QStringLiteral("a box over the window: ") + box->text();
        auto *status = window->findChild<QLabel *>(QStringLiteral("statusNotice"));
        if (!status)
            return QStringLiteral("no status line");
        const auto said = [&] { return status->isVisible() && !status->text().isEmpty() && status->text() != m_taken; };
        if (expected ? !waitUntil(said) : !said())
            return {};
        m_taken = status->text();
        return m_taken;
    }

    // Whatever question is open is answered with its erasing button, as a hasty user would.
    void confirmAnyQuestion() const
    {
        if (QMessageBox *box = question())
            for (QAbstractButton *button : box->buttons())
                if (box->buttonRole(button) != QMessageBox::RejectRole) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    return;
                }
    }
};

} // namespace

// RUNCARD's Offload is pressed, and another card goes in while the start is still planned (its look at the destination
// held back): the run keeps the selection, runs, and shows its completion row with every copy made.
TEST(CardBinding, ARunKeepsItsCardFromThePressOfOffload)
{
    ORVEL_REQUIRE_REAL_CARDS();
    Desk desk;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(desk.window, HangLimit::msecs));
    auto runCard = desk.insert(QStringLiteral("RUNCARD"));
    ASSERT_TRUE(runCard);
    ASSERT_TRUE(desk.select(*runCard));

    desk.gate.shut = true;
    ASSERT_TRUE(desk.clickOffload(HangLimit::msecs));
    ASSERT_TRUE(desk.model->offloadController().isStarting());
    auto late = desk.insert(QStringLiteral("LATECARD"));
    ASSERT_TRUE(late);
    ASSERT_EQ(desk.cards().selectedCardID().value_or(QString()).toStdString(), runCard->mountPoint().toStdString())
        << "the card that came took the run's selection";
    EXPECT_TRUE(desk.cards().isBusy());
    EXPECT_FALSE(desk.stage()->list()->isEnabled()) << "the card list took clicks while the run was starting";

    desk.gate.open();
    const auto finished = [&] {
        const std::shared_ptr<OffloadSession> &session = desk.cards().session();
        return session && session->card().url == runCard->mountPoint()
            && session->phase() == OffloadSession::Phase::finished;
    };
    ASSERT_TRUE(waitUntil(finished, HangLimit::copyMsecs));
    CompletionRow *completion = desk.waitForCompletion(HangLimit::copyMsecs);
    ASSERT_TRUE(completion) << "the run ended unseen";
    EXPECT_EQ(desk.cards().session()->summary()->copied, photos.size());
    EXPECT_EQ(desk.cards().selectedCardID(), runCard->mountPoint());
    EXPECT_TRUE(desk.intact(*late));
}

// MENUCARD's actions menu is open when another card goes in and takes the selection, and goes out again: the menu stays
// open, and its "Format Card…" asks about MENUCARD. The question stays open too while the other card goes in again and
// takes the selection; confirmed, it erases MENUCARD alone, which the window shows again while it is erased.
TEST(CardBinding, AMenuAndItsQuestionStayWithTheirCardWhileAnotherComesAndGoes)
{
    ORVEL_REQUIRE_REAL_CARDS();
    Desk desk;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(desk.window, HangLimit::msecs));
    auto first = desk.insertOffloaded(QStringLiteral("FIRSTCARD"));
    ASSERT_TRUE(first);
    auto menuCard = desk.insertOffloaded(QStringLiteral("MENUCARD"));
    ASSERT_TRUE(menuCard);
    auto other = desk.insertOffloaded(QStringLiteral("OTHERCARD"));
    ASSERT_TRUE(other);
    QString error;
    ASSERT_TRUE(other->detach(&error)) << error.toStdString();
    ASSERT_TRUE(desk.select(*menuCard) && desk.erasable(*menuCard));
    const qsizetype records = desk.model->ledger().count();

    QPointer<QMenu> menu = desk.openActions();
    ASSERT_TRUE(menu);
    // The card that comes takes no selection from the card whose menu is open; the user selects it.
    ASSERT_TRUE(other->reinsert(&error)) << error.toStdString();
    ASSERT_TRUE(waitUntil([&] { return desk.listed(other->mountPoint()).has_value(); }));
    EXPECT_EQ(desk.cards().selectedCardID(), menuCard->mountPoint());
    ASSERT_TRUE(desk.select(*other));
    EXPECT_TRUE(menu && menu->isVisible()) << "the menu closed when another card took the selection";
    const QString otherPoint = other->mountPoint();
    ASSERT_TRUE(other->detach(&error)) << error.toStdString();
    ASSERT_TRUE(waitUntil(
        [&] { return !desk.listed(otherPoint) && desk.cards().selectedCardID() == first->mountPoint(); }));
    ASSERT_TRUE(menu && menu->isVisible()) << "the menu closed when the selection fell to the first card";
    ASSERT_TRUE(Desk::choose(*menu, QStringLiteral("Format Card…")));
    QPointer<QMessageBox> question = desk.waitForQuestion();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->text(), QStringLiteral("Format “%1”?").arg(menuCard->label()));

    ASSERT_TRUE(other->reinsert(&error)) << error.toStdString();
    ASSERT_TRUE(waitUntil([&] { return desk.listed(other->mountPoint()).has_value(); }));
    ASSERT_TRUE(desk.select(*other));
    ASSERT_TRUE(question && question->isVisible()) << "the question closed when another card took the selection";
    desk.confirmAnyQuestion();
    ASSERT_TRUE(waitUntil([&] { return desk.actions().formatState().kind == FormatState::formatted; }))
        << desk.actions().formatState().text.toStdString();
    EXPECT_EQ(desk.actions().formatState(), FormatState::formattedCard(menuCard->label()));
    ASSERT_TRUE(desk.cards().selectedCard());
    EXPECT_EQ(desk.cards().selectedCard()->name, menuCard->label());
    EXPECT_TRUE(desk.intact(*first));
    EXPECT_TRUE(desk.intact(*other));
    EXPECT_EQ(desk.model->ledger().count(), records) << "a card's history was forgotten";
    EXPECT_EQ(desk.takeNotice(false).toStdString(), "");
}

// A card's menu or question is open when the card is pulled: it closes, one sentence says what was not done, and
// nothing is done to any card.
TEST(CardBinding, AMenuOrQuestionWhoseCardLeavesClosesAndSaysWhatWasNotDone)
{
    ORVEL_REQUIRE_REAL_CARDS();
    Desk desk;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(desk.window, HangLimit::msecs));
    auto first = desk.insertOffloaded(QStringLiteral("FIRSTCARD"));
    ASSERT_TRUE(first);
    auto leaving = desk.insertOffloaded(QStringLiteral("LEAVING"));
    ASSERT_TRUE(leaving);
    const qsizetype records = desk.model->ledger().count();

    struct Case
    {
        bool contextMenu;
        QString item; // none: the menu alone is open
        QString question;
        QString sentence;
    };
    const Case cases[] = {
        {false, {}, {}, QStringLiteral("“%1” was removed, so nothing was done to it.").arg(leaving->label())},
        {false, QStringLiteral("Format Card…"), QStringLiteral("Format “%1”?").arg(leaving->label()),
         QStringLiteral("“%1” was removed, so it wasn’t formatted.").arg(leaving->label())},
        {true, QStringLiteral("Forget This Card’s History…"),
         QStringLiteral("Forget the offload history of “%1”?").arg(leaving->label()),
         QStringLiteral("“%1” was removed, so its history wasn’t forgotten.").arg(leaving->label())},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sentence.toStdString());
        ASSERT_TRUE(desk.select(*leaving) && desk.erasable(*leaving));
        QPointer<QMenu> menu = c.contextMenu ? desk.openContextMenu() : desk.openActions();
        ASSERT_TRUE(menu);
        QPointer<QMessageBox> question;
        if (!c.item.isEmpty()) {
            ASSERT_TRUE(Desk::choose(*menu, c.item));
            question = desk.waitForQuestion();
            ASSERT_TRUE(question);
            EXPECT_EQ(question->text(), c.question);
        }

        QString error;
        const QString gone = leaving->mountPoint();
        ASSERT_TRUE(leaving->detach(&error)) << error.toStdString();
        ASSERT_TRUE(waitUntil([&] { return !desk.listed(gone); }));
        EXPECT_TRUE(waitUntil([&] { return (!menu || !menu->isVisible()) && (!question || !question->isVisible()); }))
            << "it stayed open after its card left";
        EXPECT_EQ(desk.takeNotice(true).toStdString(), c.sentence.toStdString());
        desk.confirmAnyQuestion();
        EXPECT_NE(desk.actions().formatState().kind, FormatState::formatting) << "a card is being erased";
        EXPECT_TRUE(desk.intact(*first));
        EXPECT_EQ(desk.model->ledger().count(), records) << "a card's history was forgotten";
        ASSERT_TRUE(leaving->reinsert(&error)) << error.toStdString();
        ASSERT_TRUE(waitUntil([&] { return desk.listed(leaving->mountPoint()).has_value(); }));
    }
}

// RUNCARD's run finished cleanly and its row offers "Format Card…"; the question is open when SECONDCARD, fully
// offloaded earlier, goes in and takes the selection. The question stays; confirmed, it erases RUNCARD and only it.
TEST(CardBinding, TheFinishedRunsFormatQuestionErasesItsOwnCardWhileAnotherArrives)
{
    ORVEL_REQUIRE_REAL_CARDS();
    Desk desk;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(desk.window, HangLimit::msecs));
    auto second = desk.insertOffloaded(QStringLiteral("SECONDCARD"));
    ASSERT_TRUE(second);
    QString error;
    ASSERT_TRUE(second->detach(&error)) << error.toStdString();

    auto runCard = desk.insert(QStringLiteral("RUNCARD"));
    ASSERT_TRUE(runCard);
    ASSERT_TRUE(desk.select(*runCard));
    ASSERT_TRUE(desk.clickOffload(HangLimit::msecs));
    CompletionRow *completion = desk.waitForCompletion(HangLimit::copyMsecs);
    ASSERT_TRUE(completion);
    auto *format = completion->findChild<FormatCardButton *>();
    ASSERT_TRUE(format);
    ASSERT_TRUE(waitUntil([&] { return format->button()->isVisible() && format->button()->isEnabled(); }));
    QTest::mouseClick(format->button(), Qt::LeftButton);
    QPointer<QMessageBox> question = desk.waitForQuestion();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->text(), QStringLiteral("Format “%1”?").arg(runCard->label()));

    ASSERT_TRUE(second->reinsert(&error)) << error.toStdString();
    // The finished run keeps its card: the one that came is only listed, marked new.
    ASSERT_TRUE(waitUntil([&] { return desk.cards().isUnseen(second->mountPoint()); }));
    EXPECT_EQ(desk.cards().selectedCardID(), runCard->mountPoint());
    ASSERT_TRUE(question && question->isVisible()) << "the question closed when another card arrived";
    desk.confirmAnyQuestion();
    ASSERT_TRUE(waitUntil([&] { return desk.actions().formatState().kind == FormatState::formatted; }))
        << desk.actions().formatState().text.toStdString();
    EXPECT_EQ(desk.actions().formatState(), FormatState::formattedCard(runCard->label()));
    EXPECT_TRUE(desk.intact(*second));
}
