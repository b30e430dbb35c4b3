// Several cards at once, in the window the application assembles, with real exFAT cards mounted through UDisks2:
// every card action lands on the card it was offered for. A card's actions menu left open while another card comes and
// goes, the format question left open while its card leaves, and the finished run's "Format Card…" after another card
// took the selection: each closes, or does nothing and says why, and never acts on another card.
#include "RunningApp.h"
#include "app/AppModel.h"
#include "orvel/AppDelegate.h"
#include "support/CardImage.h"
#include "ui/main/CardStageView.h"
#include "ui/main/CompletionRow.h"
#include "ui/main/FormatCardButton.h"
#include "ui/main/MainWindow.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

constexpr int scanMsecs = 30000;
constexpr int copyMsecs = 60000;

const QStringList photos{QStringLiteral("DCIM/100CANON/IMG_0001.JPG"), QStringLiteral("DCIM/100CANON/IMG_0002.JPG"),
                         QStringLiteral("DCIM/100CANON/IMG_0003.JPG")};

// Made before the application, whose settings name it.
struct DeskParts
{
    QTemporaryDir destination;
};

// The running application on the system's real mounts (the build's test cards only), UDisks2 and disk tools.
struct Desk : DeskParts, RunningApp
{
    Desk()
        : RunningApp({{},
                      [this](AppModel &model) {
                          model.settings().setLastProject(QStringLiteral("Binding"));
                          model.settings().setDestinationPath(destination.path());
                          model.settings().setAskToImport(false);
                          model.settings().setEjectAfterOffload(false);
                      }})
    {
    }

    std::optional<CardVolume> listed(const QString &mountPoint) const
    {
        for (const CardVolume &card : model->watcher().cards())
            if (card.url == mountPoint)
                return card;
        return std::nullopt;
    }

    bool waitForScan(const QString &mountPoint) const
    {
        return QTest::qWaitFor(
            [&] { return model->session() && model->session()->card().url == mountPoint && !model->isScanning(); },
            scanMsecs);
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
        if (!QTest::qWaitFor([&] { return listed(image->mountPoint()).has_value(); }, scanMsecs))
            return ADD_FAILURE() << label.toStdString() << " was not listed", nullptr;
        return image;
    }

    // Selects the card, scanned again now that its photos are on it.
    bool select(const CardImage &image) const
    {
        const std::optional<CardVolume> card = listed(image.mountPoint());
        if (!card)
            return false;
        model->select(*card, false);
        return waitForScan(card->url);
    }

    // Every photo of the card copied and recorded, "Done" pressed: the card is selected, with a history and ready to be
    // erased.
    bool offload(const CardImage &image) const
    {
        if (!select(image) || !clickOffload(scanMsecs) || !waitForCompletion(copyMsecs))
            return false;
        model->finishSession();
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
        return QTest::qWaitFor(
            [&] {
                return model->selectedCardID() == image.mountPoint() && model->canFormatSelectedCard()
                    && model->selectedCardHistoryCount() > 0;
            },
            scanMsecs);
    }

    // Its photos, untouched, and still there to be seen.
    bool intact(const CardImage &image) const
    {
        return listed(image.mountPoint()).has_value()
            && std::all_of(photos.cbegin(), photos.cend(),
                           [&](const QString &photo) { return QFile::exists(image.path(photo)); });
    }

    CardStageView *stage() const { return window->findChild<CardStageView *>(QStringLiteral("cardStage")); }

    // The selected card's actions menu as a click on its button opens it.
    QMenu *openActions() const
    {
        const QRect button = stage()->actionsButtonRect();
        if (button.isEmpty())
            return nullptr;
        QTest::mouseClick(stage()->list()->viewport(), Qt::LeftButton, {}, button.center());
        QMenu *menu = nullptr;
        const auto opened = [&] {
            for (QMenu *open : stage()->findChildren<QMenu *>())
                if (open->isVisible())
                    menu = open;
            return menu != nullptr;
        };
        return QTest::qWaitFor(opened, 5000) ? menu : nullptr;
    }

    QMessageBox *question() const
    {
        QMessageBox *box = delegate->windows().openConfirmation();
        return box && box->isVisible() ? box : nullptr;
    }

    // The sentence the application said last, read and closed; empty when none is shown.
    QString takeNotice() const
    {
        QMessageBox *box = delegate->windows().openNotice();
        if (!box || !box->isVisible())
            return {};
        const QString text = box->text();
        box->close();
        return text;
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

// MENUCARD's menu is open; another card comes and goes, and the selection falls to the first card in the list. The menu
// has closed, and an item chosen in that same instant does nothing to the first card (or to MENUCARD) and says why.
TEST(CardBinding, AMenuOpenWhileAnotherCardCameAndWentActsOnNoOtherCard)
{
    ORVEL_REQUIRE_REAL_CARDS();
    Desk desk;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(desk.window));
    auto first = desk.insertOffloaded(QStringLiteral("FIRSTCARD"));
    ASSERT_TRUE(first);
    auto menuCard = desk.insertOffloaded(QStringLiteral("MENUCARD"));
    ASSERT_TRUE(menuCard);
    auto second = desk.insert(QStringLiteral("SECONDCARD"));
    ASSERT_TRUE(second);
    QString error;
    ASSERT_TRUE(second->detach(&error)) << error.toStdString();
    const qsizetype records = desk.model->ledger().count();

    // Eject last: on a build that ejects the wrong card it would take the first card away.
    for (const QString &item :
         {QStringLiteral("Format Card…"), QStringLiteral("Forget This Card’s History…"), QStringLiteral("Eject Card")}) {
        SCOPED_TRACE(item.toStdString());
        ASSERT_TRUE(desk.select(*menuCard));
        ASSERT_TRUE(desk.erasable(*menuCard));
        QPointer<QMenu> menu = desk.openActions();
        ASSERT_TRUE(menu);
        // Kept after it closes, so that its item can still be chosen: a click already on its way.
        menu->setAttribute(Qt::WA_DeleteOnClose, false);
        QPointer<QAction> action;
        for (QAction *candidate : menu->actions())
            if (candidate->text() == item)
                action = candidate;
        ASSERT_TRUE(action && action->isEnabled());

        ASSERT_TRUE(second->reinsert(&error)) << error.toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return desk.model->selectedCardID() == second->mountPoint(); }, scanMsecs));
        const QString secondPoint = second->mountPoint();
        ASSERT_TRUE(second->detach(&error)) << error.toStdString();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !desk.listed(secondPoint) && desk.model->selectedCardID() == first->mountPoint(); },
            scanMsecs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !desk.model->isScanning(); }, scanMsecs));

        EXPECT_FALSE(menu->isVisible()) << "the menu stayed open on another card's selection";
        action->trigger();
        menu->close();
        delete menu.data();
        EXPECT_EQ(desk.question(), nullptr) << "a question came up about another card";
        EXPECT_FALSE(desk.model->isEjecting()) << "another card is being ejected";
        EXPECT_EQ(desk.takeNotice(), QStringLiteral("“MENUCARD” is no longer the selected card, so nothing was done."));
        if (QMessageBox *box = desk.question())
            box->reject();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !desk.model->isEjecting(); }, scanMsecs));
        EXPECT_TRUE(desk.intact(*first));
        EXPECT_TRUE(desk.intact(*menuCard));
        EXPECT_EQ(desk.model->ledger().count(), records) << "a card's history was forgotten";
    }
}

// The format question about MENUCARD is open; the card is pulled. The question closes; nothing is erased, neither the
// card that left nor the one the selection fell to.
TEST(CardBinding, TheFormatQuestionClosesWhenItsCardLeaves)
{
    ORVEL_REQUIRE_REAL_CARDS();
    Desk desk;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(desk.window));
    auto first = desk.insertOffloaded(QStringLiteral("FIRSTCARD"));
    ASSERT_TRUE(first);
    auto menuCard = desk.insertOffloaded(QStringLiteral("MENUCARD"));
    ASSERT_TRUE(menuCard);

    QMenu *menu = desk.openActions();
    ASSERT_TRUE(menu);
    for (QAction *action : menu->actions())
        if (action->text() == QStringLiteral("Format Card…"))
            action->trigger();
    menu->close();
    QPointer<QMessageBox> question;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (question = desk.question()) != nullptr; }, 5000));
    EXPECT_EQ(question->text(), QStringLiteral("Format “MENUCARD”?"));

    QString error;
    const QString gone = menuCard->mountPoint();
    ASSERT_TRUE(menuCard->detach(&error)) << error.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !desk.listed(gone); }, scanMsecs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !question || !question->isVisible(); }, 5000))
        << "the question stayed open after its card left";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return desk.model->selectedCardID() == first->mountPoint() && !desk.model->isScanning(); }, scanMsecs));
    desk.confirmAnyQuestion();
    EXPECT_NE(desk.model->formatState().kind, FormatState::formatting) << "a card is being erased";
    ASSERT_TRUE(QTest::qWaitFor([&] { return desk.model->formatState().kind != FormatState::formatting; }, 120000));
    EXPECT_TRUE(desk.intact(*first));
    EXPECT_EQ(desk.model->formatState().kind, FormatState::idle) << desk.model->formatState().text.toStdString();
}

// MENUCARD's run finished cleanly and its row offers "Format Card…"; the question is open when SECONDCARD, fully
// offloaded earlier, goes in and takes the selection. The question closes; neither card is erased.
TEST(CardBinding, TheFinishedRunsFormatCardActsOnlyOnItsOwnCard)
{
    ORVEL_REQUIRE_REAL_CARDS();
    Desk desk;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(desk.window));
    auto second = desk.insertOffloaded(QStringLiteral("SECONDCARD"));
    ASSERT_TRUE(second);
    QString error;
    ASSERT_TRUE(second->detach(&error)) << error.toStdString();

    auto runCard = desk.insert(QStringLiteral("RUNCARD"));
    ASSERT_TRUE(runCard);
    ASSERT_TRUE(desk.select(*runCard));
    ASSERT_TRUE(desk.clickOffload(scanMsecs));
    CompletionRow *completion = desk.waitForCompletion(copyMsecs);
    ASSERT_TRUE(completion);
    auto *format = completion->findChild<FormatCardButton *>();
    ASSERT_TRUE(format);
    ASSERT_TRUE(QTest::qWaitFor([&] { return format->button()->isVisible() && format->button()->isEnabled(); },
                                scanMsecs));
    QTest::mouseClick(format->button(), Qt::LeftButton);
    QPointer<QMessageBox> question;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (question = desk.question()) != nullptr; }, 5000));
    EXPECT_EQ(question->text(), QStringLiteral("Format “RUNCARD”?"));

    ASSERT_TRUE(second->reinsert(&error)) << error.toStdString();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return desk.model->selectedCardID() == second->mountPoint() && !desk.model->isScanning()
                && desk.model->canFormatSelectedCard();
        },
        scanMsecs));
    EXPECT_TRUE(!question || !question->isVisible()) << "the question stayed open after another card was selected";
    desk.confirmAnyQuestion();
    EXPECT_NE(desk.model->formatState().kind, FormatState::formatting) << "a card is being erased";
    ASSERT_TRUE(QTest::qWaitFor([&] { return desk.model->formatState().kind != FormatState::formatting; }, 120000));
    EXPECT_TRUE(desk.intact(*second));
    EXPECT_TRUE(desk.intact(*runCard));
}
