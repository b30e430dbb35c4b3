// A choice the user made for a card in the window the application assembles stays with that card while it is in the
// reader: "Re-offload Missing Copies" chosen on a card, another card arriving and taking the selection, and the card
// clicked again shows the choice still made, in the re-offload menu and in the card's row.
#include "CardApp.h"
#include "app/ControllerFixture.h"
#include "ui/main/CardStageView.h"
#include "ui/main/MainWindow.h"
#include "ui/main/ReoffloadMenu.h"
#include "ui/main/models/CardListModel.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The subtitle of the row of the card mounted at `root`, as the list draws it now; empty when it is not listed.
QString subtitleOf(const CardStageView &stage, const QString &root)
{
    for (int row = 0; row < stage.rows()->rowCount(); ++row)
        if (stage.rows()->row(row).card.url == root)
            return stage.rows()->row(row).subtitle;
    return {};
}

} // namespace

TEST(ReoffloadChoice, ItStaysWithItsCardWhileAnotherCardTakesTheSelection)
{
    CardFolder card;
    CardFolder other;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    const QString gone = QStringLiteral("DCIM/IMG_1.JPG");
    card.write(QStringLiteral("DCIM/IMG_0.JPG"), QByteArray(3000, 'n'));
    card.write(gone, QByteArray(3001, 'm'));
    other.write(QStringLiteral("DCIM/IMG_9.JPG"), QByteArray(2000, 'o'));
    QTemporaryDir destination;
    ModelMountSource *mounts = nullptr;
    RunningApp app({handMountedCards(mounts), quietRunInto(destination.path(), QStringLiteral("Chosen"))});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window, HangLimit::msecs));
    auto *stage = app.window->findChild<CardStageView *>();
    auto *reoffload = app.window->findChild<ReoffloadMenu *>(QStringLiteral("reoffloadMenu"));
    ASSERT_TRUE(stage && reoffload);
    CardController &cards = app.model->cardController();
    mounts->mount(card.root(), QStringLiteral("CHOSEN"));
    ASSERT_TRUE(app.showsScannedCard(card.root(), HangLimit::msecs));
    // One file was offloaded before, and its copy has gone from the destination since.
    const OffloadSession &scanned = *cards.session();
    app.model->ledger().add(copyOf(clipAt(scanned.inventory(), gone), scanned.card().volumeIdentity(),
                                   destination.path() + QStringLiteral("/Chosen/IMG_1.JPG")),
                            false);
    ASSERT_TRUE(waitUntil([&] { return reoffload->isVisible() && reoffload->missingAction()->isEnabled(); }));
    const QString again = QStringLiteral("1 to re-offload");
    reoffload->missingAction()->trigger();
    ASSERT_TRUE(waitUntil([&] { return subtitleOf(*stage, card.root()).contains(again); }))
        << subtitleOf(*stage, card.root()).toStdString();

    mounts->mount(other.root(), QStringLiteral("OTHER"));
    ASSERT_TRUE(app.showsScannedCard(other.root(), HangLimit::msecs));
    ASSERT_EQ(cards.selectedCardID(), other.root());
    QListView *list = stage->list();
    list->scrollToTop();
    const auto at = [&] {
        for (int row = 0; row < stage->rows()->rowCount(); ++row)
            if (stage->rows()->row(row).card.url == card.root())
                return list->visualRect(stage->rows()->index(row)).center();
        return QPoint();
    };
    ASSERT_FALSE(at().isNull());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at());
    ASSERT_TRUE(app.showsScannedCard(card.root(), HangLimit::msecs));

    EXPECT_EQ(cards.session()->reoffloadMode(), ReoffloadMode::missing);
    EXPECT_TRUE(waitUntil([&] { return reoffload->missingAction()->isChecked(); }))
        << "the menu forgot the choice";
    EXPECT_EQ(reoffload->text(), QStringLiteral("Re-offloading 1"));
    EXPECT_TRUE(waitUntil([&] { return subtitleOf(*stage, card.root()).contains(again); }))
        << "the row reads " << subtitleOf(*stage, card.root()).toStdString();
}
