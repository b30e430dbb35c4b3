// A clean run's row, in the window the application assembles, is the user's until they press "Done": another card
// arriving a second after the run ended is listed and marked new, and takes neither the selection nor the row with
// its Format Card… and Eject Card. The theme's clock is the test's own, so a second passes only when the test says.
#include "CardApp.h"
#include "app/ModelFixture.h"
#include "app/cards/CardController.h"
#include "ui/main/CardStageView.h"
#include "ui/main/CompletionRow.h"
#include "ui/main/ContentView.h"
#include "ui/main/FormatCardButton.h"
#include "ui/main/MainWindow.h"
#include "ui/main/models/CardListModel.h"
#include "ui/theme/FrameClock.h"
#include "ui/theme/ThemeEnvironment.h"
#include "ui/theme/ThemeProminentButton.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

TEST(KeptCompletion, ACleanRunsRowStaysUntilDoneWhenAnotherCardArrivesASecondLater)
{
    CardFolder first;
    CardFolder next;
    ORVEL_REQUIRE_CARD_FOLDERS(first);
    for (int i = 1; i <= 3; ++i)
        first.write(QStringLiteral("DCIM/IMG_%1.JPG").arg(i), QByteArray(3000 + i, 'a'));
    next.write(QStringLiteral("DCIM/IMG_9.JPG"), QByteArray(90, 'c'));
    QTemporaryDir destination;
    ModelMountSource *mounts = nullptr;
    ManualFrameClock *clock = nullptr;
    RunningApp::Setup setup;
    setup.parts = handMountedCards(mounts);
    setup.settings = quietRunInto(destination.path(), QStringLiteral("Kept"));
    setup.frameClock = frozenClock(clock);
    RunningApp app(setup);
    const auto pass = [&](double seconds) {
        clock->advance(seconds);
        ThemeEnvironment::of(app.window)->ticker().tick();
    };
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window, HangLimit::msecs));
    CardController &cards = app.model->cardController();

    mounts->mount(first.root(), QStringLiteral("FIRST"));
    ASSERT_TRUE(app.showsScannedCard(first.root(), HangLimit::msecs));
    pass(1);
    ASSERT_TRUE(app.clickOffload(HangLimit::msecs))
        << app.model->offloadController().offloadBlocker().value_or(QString()).toStdString();
    // The row fades in on the theme's clock, which moves only as the test moves it.
    QPointer<CompletionRow> completion;
    ASSERT_TRUE(waitUntil(
        [&] {
            pass(0.05);
            completion = app.waitForCompletion(1);
            return !completion.isNull();
        },
        HangLimit::copyMsecs));
    ASSERT_TRUE(completion->isClean());
    ASSERT_EQ(completion->title(), QStringLiteral("Offload Complete"));

    pass(1);
    mounts->mount(next.root(), QStringLiteral("NEXT"));
    CardListModel *rows = app.content->cardStage()->rows();
    ASSERT_TRUE(waitUntil([&] { return rows->rowCount() == 2; })) << "the new card is listed";
    pass(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(cards.selectedCardID(), first.root());
    for (const CardStage::Row &row : rows->rows()) {
        EXPECT_EQ(row.isSelected, row.card.url == first.root()) << row.card.url.toStdString();
        EXPECT_EQ(row.isNew, row.card.url == next.root()) << row.card.url.toStdString();
    }
    ASSERT_TRUE(completion) << "the row stays until Done";
    EXPECT_TRUE(completion->isVisible());
    EXPECT_EQ(completion->title(), QStringLiteral("Offload Complete"));
    auto *format = completion->findChild<FormatCardButton *>();
    ASSERT_TRUE(format);
    EXPECT_TRUE(format->button()->isVisible());
    EXPECT_EQ(format->button()->text(), QStringLiteral("Format Card…"));
    EXPECT_TRUE(completion->ejectButton()->isVisible());
    EXPECT_TRUE(completion->ejectButton()->isEnabled());
    EXPECT_EQ(completion->ejectButton()->text(), QStringLiteral("Eject Card"));

    // "Done": the card that came meanwhile is selected and no longer new.
    QTest::mouseClick(completion->doneButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil(
        [&] {
            pass(0.05);
            return app.showsScannedCard(next.root(), 1);
        }));
    EXPECT_TRUE(waitUntil([&] { return !completion || !completion->isVisible(); }));
    for (const CardStage::Row &row : rows->rows())
        EXPECT_FALSE(row.isNew) << row.card.url.toStdString();
}
