// The format question in the window the application assembles holds the facts the card has now, as the card's row
// does: copies deleted at the destination while it is open close it, with the one sentence that says what changed,
// rather than leave it saying that every file was copied and verified.
#include "CardApp.h"
#include "app/ModelFixture.h"
#include "orvel/AppDelegate.h"
#include "ui/main/CompletionRow.h"
#include "ui/main/FormatCardButton.h"
#include "ui/main/MainWindow.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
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
