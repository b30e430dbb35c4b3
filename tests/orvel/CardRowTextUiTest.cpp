// The card list's texts in the application the executable assembles, at the main window's default size and at its
// smallest, with more cards than the list shows at once: a size stays with its unit, the reason a card is not ready
// to format is shown whole however many lines it takes and clear of the card's actions button, the "Ready to format"
// badge is whole while the list scrolls, and every card, the last one too, can be scrolled wholly into view. A name cut
// short in its row is given whole on hover and to a screen reader.
#include "CardApp.h"

#include "engine/OffloadSession.h"
#include "ui/main/CardRowDelegate.h"
#include "ui/main/CardStageView.h"
#include "ui/main/FormatStatusLine.h"
#include "ui/main/MainWindow.h"
#include "ui/main/models/CardListModel.h"
#include "volumes/VolumeWatcher.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QListView>
#include <QScrollBar>
#include <QToolTip>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// What is cut or parted in the card list as it stands: one line per fault.
QStringList cutTexts(CardStageView *stage)
{
    QStringList faults;
    QListView *list = stage->list();
    const auto *delegate = static_cast<const CardRowDelegate *>(list->itemDelegate());
    const CardListModel *rows = stage->rows();
    const QRect viewport = list->viewport()->rect();
    for (int row = 0; row < rows->rowCount(); ++row) {
        const CardStage::Row &card = rows->row(row);
        const QModelIndex index = rows->index(row);
        list->scrollTo(index);
        const QRect item = list->visualRect(index);
        const QString name = card.card.name + u": ";
        if (!viewport.contains(item))
            faults << name + QStringLiteral("scrolled to, it shows from %1 to %2 of a list %3 high")
                                 .arg(item.top())
                                 .arg(item.bottom())
                                 .arg(viewport.height());
        const CardRowDelegate::Shown shown = delegate->shown(item, row);
        for (const QString &line : shown.subtitle) {
            if (line.endsWith(u'…'))
                faults << name + QStringLiteral("the subtitle is cut: ") + shown.subtitle.join(u'|');
            for (const char *unit : {"bytes", "KB", "MB", "GB", "TB"})
                if (line.startsWith(QString::fromLatin1(unit)))
                    faults << name + QStringLiteral("a size is parted from its unit: ") + shown.subtitle.join(u'|');
        }
        if (!card.carriesActions())
            continue;
        const CardStage::FormatStatus status = rows->formatStatus();
        if (shown.status.join(u' ') != status.text)
            faults << name + QStringLiteral("the status line shows “%1” of “%2”").arg(shown.status.join(u'|'), status.text);
        if (!CardRowDelegate::shapeRect(item).contains(shown.statusRect))
            faults << name + QStringLiteral("the status line runs out of its row");
        if (shown.statusRect.intersects(CardRowDelegate::actionsRect(item)))
            faults << name + QStringLiteral("the actions button covers the status line “%1”").arg(status.text);
        // The badge does not wrap: all of it must fit.
        if (status.kind == CardStage::FormatStatus::ready
            && shown.statusRect.width() < FormatStatusLine::sizeFor(status).width())
            faults << name + QStringLiteral("the badge is %1 points wide for “%2”, too narrow")
                                 .arg(shown.statusRect.width())
                                 .arg(status.text);
        QStyleOptionViewItem option;
        option.widget = list;
        option.rect = item;
        if (item.height() != delegate->sizeHint(option, index).height())
            faults << name + QStringLiteral("its row is %1 high, laid out for another width than its %2 points")
                                 .arg(item.height())
                                 .arg(item.width());
    }
    return faults;
}

// The same at the window's default size and at its smallest.
QStringList cutTextsAtEachSize(MainWindow *window, CardStageView *stage)
{
    QStringList faults;
    for (const QSize size : {MainWindow::defaultWindowSize, MainWindow::minimumWindowSize}) {
        window->resize(size);
        for (int turn = 0; turn < 3; ++turn) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        }
        for (const QString &fault : cutTexts(stage))
            faults << QStringLiteral("%1×%2, ").arg(size.width()).arg(size.height()) + fault;
    }
    window->resize(MainWindow::defaultWindowSize);
    return faults;
}

} // namespace

TEST(CardRowText, SizesReasonsAndTheBadgeAreShownWholeWhileTheListScrolls)
{
    QTemporaryDir destination;
    CardApp app(quietRunInto(destination.path(), QStringLiteral("Beach")));
    ORVEL_REQUIRE_CARD_FOLDERS(app);
    auto *stage = app.window->findChild<CardStageView *>();
    ASSERT_NE(stage, nullptr);
    QListView *list = stage->list();
    // A card of photos alone, which is ready to format once offloaded, and more cards than the list shows at once.
    CardFolder photos;
    photos.write(QStringLiteral("DCIM/100CANON/IMG_0100.JPG"), QByteArray(5000, 'q'));
    std::vector<std::unique_ptr<CardFolder>> others;
    for (int i = 0; i < 7; ++i) {
        others.push_back(std::make_unique<CardFolder>());
        others.back()->write(QStringLiteral("DCIM/100CANON/IMG_%1.JPG").arg(200 + i), QByteArray(3000 + i, 'o'));
        ASSERT_TRUE(app.mount(*others.back(), QStringLiteral("CARD%1").arg(i)));
    }
    ASSERT_TRUE(app.mount(photos, QStringLiteral("PHOTOS")));
    ASSERT_TRUE(app.insertCard());
    ASSERT_TRUE(waitUntil([&] { return list->verticalScrollBar()->isVisible(); }))
        << "the list does not scroll";

    // Offloaded, the first card keeps its two short clips: the reason it is not ready says so.
    ASSERT_TRUE(app.clickOffload(HangLimit::msecs));
    ASSERT_NE(app.waitForCompletion(HangLimit::msecs), nullptr);
    ASSERT_EQ(stage->rows()->formatStatus().kind, CardStage::FormatStatus::pending);
    QStringList faults = cutTextsAtEachSize(app.window, stage);
    EXPECT_TRUE(faults.isEmpty()) << qPrintable(faults.join(u'\n'));

    // The card of photos, offloaded, is ready to format.
    for (const CardVolume &card : app.model->watcher().cards())
        if (card.url == photos.root())
            app.model->cardController().select(card, false);
    ASSERT_TRUE(waitUntil(
        [&] {
            return app.model->cardController().selectedCardID() == photos.root()
                && app.model->cardController().session() && !app.model->cardController().isScanning();
        }));
    ASSERT_TRUE(app.clickOffload(HangLimit::msecs));
    ASSERT_TRUE(waitUntil(
        [&] { return stage->rows()->formatStatus().kind == CardStage::FormatStatus::ready; }));
    faults = cutTextsAtEachSize(app.window, stage);
    EXPECT_TRUE(faults.isEmpty()) << qPrintable(faults.join(u'\n'));
}

// A card labelled with eleven wide letters is cut short in its row, in a wide window too: the pointer resting on the
// row gives the whole name, as typed, and a screen reader hears it whole. A name shown whole has no tooltip to repeat
// it.
TEST(CardRowText, AShortenedNameIsGivenWholeOnHoverAndToScreenReaders)
{
    QTemporaryDir destination;
    CardApp app(quietRunInto(destination.path(), QStringLiteral("Names")));
    ORVEL_REQUIRE_CARD_FOLDERS(app);
    auto *stage = app.window->findChild<CardStageView *>();
    ASSERT_NE(stage, nullptr);
    QListView *list = stage->list();
    const auto *delegate = static_cast<const CardRowDelegate *>(list->itemDelegate());
    const CardListModel *rows = stage->rows();
    const QString wideName = QStringLiteral("WWWWWWWWWWW");
    CardFolder wide;
    wide.write(QStringLiteral("DCIM/100CANON/IMG_0001.JPG"), QByteArray(3000, 'w'));
    ASSERT_TRUE(app.mount(wide, wideName));
    ASSERT_TRUE(app.insertCard());

    int cut = 0;
    for (const QSize size : {MainWindow::defaultWindowSize, QSize(1920, 1080)}) {
        app.window->resize(size);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (int row = 0; row < rows->rowCount(); ++row) {
            const QString name = rows->row(row).card.name;
            SCOPED_TRACE(QStringLiteral("%1 at %2 wide").arg(name).arg(size.width()).toStdString());
            const QModelIndex index = rows->index(row);
            list->scrollTo(index);
            const QRect item = list->visualRect(index);
            const bool shortened = delegate->shownName(item, row) != name;
            cut += shortened ? 1 : 0;
            EXPECT_EQ(shortened, name == wideName);
            // On the name's line.
            const QPoint onName(item.left() + 60, item.top() + CardRowDelegate::rowGap + CardRowDelegate::paddingY + 6);
            QToolTip::hideText();
            QHelpEvent hover(QEvent::ToolTip, onName, list->viewport()->mapToGlobal(onName));
            QApplication::sendEvent(list->viewport(), &hover);
            if (shortened)
                EXPECT_TRUE(QToolTip::isVisible() && QToolTip::text().contains(name.toHtmlEscaped()))
                    << "on hover: " << QToolTip::text().toStdString();
            else
                EXPECT_FALSE(QToolTip::isVisible() && QToolTip::text().contains(name))
                    << "on hover: " << QToolTip::text().toStdString();
            QToolTip::hideText();
            QAccessibleInterface *listAccess = QAccessible::queryAccessibleInterface(list);
            ASSERT_NE(listAccess, nullptr);
            bool heard = false;
            for (int child = 0; child < listAccess->childCount(); ++child)
                if (QAccessibleInterface *cell = listAccess->child(child))
                    heard = heard || cell->text(QAccessible::Name).startsWith(name + u',');
            EXPECT_TRUE(heard) << "no row reads the whole name";
        }
    }
    EXPECT_EQ(cut, 2) << "the wide name is cut at both sizes";
}
