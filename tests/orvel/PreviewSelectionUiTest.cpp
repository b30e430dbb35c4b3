// The preview belongs to the card it was opened from: it shows a file of the selected card, and its arrows walk that
// card's list. A card that arrives and takes the selection replaces the list, and the preview of the card left behind
// closes with it rather than stay over a window that no longer shows its files.
#include "CardApp.h"
#include "app/media/MediaStageModel.h"
#include "orvel/MainWindowStages.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MediaPreviewController.h"
#include "ui/main/MediaPreviewWindow.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

TEST(PreviewSelection, ACardThatTakesTheSelectionClosesThePreviewOfTheCardBefore)
{
    QTemporaryDir destination;
    CardApp app(quietRunInto(destination.path(), QStringLiteral("Shoot")));
    ORVEL_REQUIRE_CARD_FOLDERS(app);
    CardFolder other;
    other.write(QStringLiteral("DCIM/100CANON/IMG_0100.JPG"), QByteArray(5000, 'q'));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window, HangLimit::msecs));
    ASSERT_TRUE(app.insertCard());

    MediaStageModel &stage = app.stages->mediaStage();
    // The lists are made off the main thread and arrive on a later turn.
    ASSERT_TRUE(waitUntil([&] { return !stage.order().isEmpty(); }));
    stage.listSelection().showPreview(stage.order().first());
    MediaPreviewController &preview = app.stages->preview();
    ASSERT_TRUE(waitUntil([&] { return preview.isVisible(); })) << "the preview did not open";

    ASSERT_TRUE(app.mount(other, QStringLiteral("B002")));
    ASSERT_TRUE(
        waitUntil([&] { return app.model->cardController().selectedCardID() == other.root(); }))
        << "the arriving card did not take the selection";
    // At once, with the selection: no turn of the loop shows the old card's preview over the new card's files.
    EXPECT_FALSE(preview.isVisible());
    EXPECT_FALSE(preview.window() && preview.window()->isVisible());
}
