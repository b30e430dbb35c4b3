// A run that ended with problems, in the window the application assembles: another card arriving before "Done" is
// listed, and the result row with its failure list stays until the user presses "Done".
#include "CardApp.h"
#include "app/ModelFixture.h"
#include "ui/main/models/CardListModel.h"
#include "ui/main/CardStageView.h"
#include "ui/main/CompletionRow.h"
#include "ui/main/ContentView.h"
#include "ui/main/FailureList.h"
#include "ui/main/MainWindow.h"
#include "ui/main/Popover.h"
#include "ui/main/ReadyRow.h"
#include "ui/theme/ThemeProminentButton.h"
#include "volumes/VolumeWatcher.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

TEST(HeldOutcome, ACardArrivingBeforeDoneIsListedAndTheProblemsStayOnScreen)
{
    CardFolder card;
    CardFolder next;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    for (int i = 0; i < 3; ++i)
        card.write(QStringLiteral("DCIM/IMG_%1.JPG").arg(i), QByteArray(2000 + i, 'h'));
    next.write(QStringLiteral("DCIM/IMG_9.JPG"), QByteArray(70, 'n'));
    QTemporaryDir destination;
    ModelMountSource *mounts = nullptr;
    RunningApp app({handMountedCards(mounts), quietRunInto(destination.path(), QStringLiteral("Held"))});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window, HangLimit::msecs));
    mounts->mount(card.root(), QStringLiteral("HELD"));
    ASSERT_TRUE(app.showsScannedCard(card.root(), HangLimit::msecs));
    // Gone between the scan and the copy: its read fails and the run reports it.
    ASSERT_TRUE(QFile::remove(card.root() + QStringLiteral("/DCIM/IMG_1.JPG")));
    ASSERT_TRUE(app.clickOffload(HangLimit::msecs))
        << app.model->offloadController().offloadBlocker().value_or(QString()).toStdString();
    // The bar deletes its row when the run is put away, so the test must not outlive it.
    QPointer<CompletionRow> completion = app.waitForCompletion(HangLimit::copyMsecs);
    ASSERT_TRUE(completion);
    ASSERT_EQ(completion->title(), QStringLiteral("Finished with Problems"));

    mounts->mount(next.root(), QStringLiteral("NEXT"));
    CardListModel *rows = app.content->cardStage()->rows();
    ASSERT_TRUE(waitUntil([&] { return rows->rowCount() == 2; })) << "the new card is listed";
    for (const CardStage::Row &row : rows->rows())
        EXPECT_EQ(row.isSelected, row.card.url == card.root()) << row.card.url.toStdString();
    QCoreApplication::processEvents();
    ASSERT_TRUE(completion) << "the result row stays until Done";
    EXPECT_TRUE(completion->isVisible());
    EXPECT_EQ(completion->title(), QStringLiteral("Finished with Problems"));
    ASSERT_TRUE(completion->problemsButton()->isVisible());
    QTest::mouseClick(completion->problemsButton(), Qt::LeftButton);
    ASSERT_TRUE(completion->problemsPopover());
    auto *failures = completion->problemsPopover()->findChild<FailureList *>();
    ASSERT_TRUE(failures);
    ASSERT_EQ(failures->lines().size(), 1);
    EXPECT_TRUE(failures->lines().first().contains(QLatin1String("IMG_1.JPG"))) << failures->lines().first().toStdString();
    completion->problemsPopover()->close();

    // "Done": the card that came meanwhile is selected, scanned and ready.
    QTest::mouseClick(completion->doneButton(), Qt::LeftButton);
    ASSERT_TRUE(app.showsScannedCard(next.root(), HangLimit::msecs));
    auto *ready = app.window->findChild<ReadyRow *>(QStringLiteral("readyRow"));
    ASSERT_TRUE(ready);
    EXPECT_TRUE(waitUntil([&] { return ready->isVisible(); }));
    EXPECT_TRUE(waitUntil([&] { return !completion || !completion->isVisible(); }));
}
