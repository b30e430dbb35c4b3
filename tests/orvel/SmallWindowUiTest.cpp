// The assembled main window made small: at its smallest size the project's name keeps room for a few words, and a
// window made smaller (from a maximised one, above all) still shows the selected card, wherever it is in a list longer
// than the window now shows.
#include "CardApp.h"

#include "app/cards/CardController.h"
#include "ui/main/CardStageView.h"
#include "ui/main/ContentView.h"
#include "ui/main/MainWindow.h"
#include "ui/main/NameField.h"
#include "ui/main/models/CardListModel.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {

void settle()
{
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

} // namespace

TEST(SmallWindow, TheProjectNameKeepsRoomAndTheSelectedCardStaysInView)
{
    QTemporaryDir destination;
    CardApp app(quietRunInto(destination.path(), QStringLiteral("Wedding")));
    ORVEL_REQUIRE_CARD_FOLDERS(app);
    MainWindow *window = app.window;
    CardStageView *stage = app.content->cardStage();
    QListView *list = stage->list();
    const CardListModel &rows = *stage->rows();
    std::vector<std::unique_ptr<CardFolder>> others;
    for (int i = 0; i < 7; ++i) {
        others.push_back(std::make_unique<CardFolder>());
        others.back()->write(QStringLiteral("DCIM/100CANON/IMG_%1.JPG").arg(300 + i), QByteArray(2000 + i, 'o'));
        ASSERT_TRUE(app.mount(*others.back(), QStringLiteral("CARD%1").arg(i)));
    }
    ASSERT_TRUE(app.insertCard());

    // Large, every card shows; the last one listed is selected.
    window->resize(1600, 1200);
    settle();
    const CardVolume last = rows.row(rows.rowCount() - 1).card;
    if (app.model->cardController().selectedCardID() != last.url)
        app.model->cardController().select(last, false);
    ASSERT_TRUE(app.showsScannedCard(last.url, HangLimit::msecs));
    settle();
    ASSERT_TRUE(list->viewport()->rect().contains(list->visualRect(rows.index(rows.rowCount() - 1))));
    ASSERT_EQ(list->verticalScrollBar()->value(), 0);

    for (const QSize size : {MainWindow::minimumWindowSize, MainWindow::defaultWindowSize}) {
        window->resize(1600, 1200);
        settle();
        window->resize(size);
        settle();
        const QString at = QStringLiteral("%1×%2").arg(size.width()).arg(size.height());
        const QRect selected = list->visualRect(rows.index(rows.rowCount() - 1));
        EXPECT_TRUE(list->viewport()->rect().contains(selected))
            << at.toStdString() << ": the selected card shows from " << selected.top() << " to " << selected.bottom()
            << " of a list " << list->viewport()->height() << " high";
    }

    // At the smallest size the project's name shows whole, its first letter too.
    window->resize(MainWindow::minimumWindowSize);
    settle();
    auto *project = window->findChild<QLineEdit *>(QStringLiteral("projectField"));
    ASSERT_NE(project, nullptr);
    ASSERT_TRUE(project->isVisible());
    project->setText(QStringLiteral("Wedding 2026"));
    project->setCursorPosition(project->text().size());
    settle();
    const int words = project->fontMetrics().horizontalAdvance(project->text());
    const int room = project->contentsRect().width() - project->textMargins().left() - project->textMargins().right();
    EXPECT_GE(room, words) << "the project field is " << project->width() << " points wide";
    // However little room the stage has (larger type, the recent projects' button beside it), the field keeps that.
    EXPECT_GE(std::max(project->minimumWidth(), project->minimumSizeHint().width()), words);
}
