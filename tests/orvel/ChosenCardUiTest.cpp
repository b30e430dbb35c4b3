// The card the user chose keeps the user's place in the window the application assembles while other cards come and
// go: at its smallest size, with more cards than the list shows at once, and in a window tall enough to show them all,
// an arrival neither moves the keyboard focus nor the rows under the pointer, a press on Offload or Return never starts
// a card that only just came, and the selected card stays in view as cards come and leave. A card chosen in the list,
// with a click or the arrows, leaves the keyboard in the list. Whether an arrival takes the selection is the model's to
// decide; each check here holds either way. The theme's clock is the test's own, so the moment after a change
// passes only when the test says.
#include "CardApp.h"
#include "app/ModelFixture.h"
#include "app/cards/CardController.h"
#include "app/destination/PreviewPlanner.h"
#include "app/offload/OffloadController.h"
#include "ui/main/CardListView.h"
#include "ui/main/CardStageView.h"
#include "ui/main/ClipsStageView.h"
#include "ui/main/MainWindow.h"
#include "ui/main/NameField.h"
#include "ui/main/ReadyRow.h"
#include "ui/main/models/CardListModel.h"
#include "ui/theme/FrameClock.h"
#include "ui/theme/PressSettle.h"
#include "ui/theme/ThemeEnvironment.h"
#include "ui/theme/ThemeProminentButton.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <iostream>
#include <memory>

namespace {

constexpr int cardCount = 12;

} // namespace

// The application at its smallest size (or at `windowSize()`), on a clock that stands still, with twelve cards (or
// `cardsMounted()`) mounted one after another (each with new photos) and two more still to come, the second with
// nothing on it.
class ChosenCard : public ::testing::Test
{
protected:
    // Tall enough, the list shows every card at once and does not scroll.
    virtual QSize windowSize() const { return MainWindow::minimumWindowSize; }
    virtual int cardsMounted() const { return cardCount; }
    bool scrolls() const { return windowSize().height() < 1000 || cardsMounted() > cardCount; }

    void SetUp() override
    {
        for (int i = 0; i < cardsMounted(); ++i)
            cards.emplace_back();
        for (CardFolder &card : cards)
            ORVEL_REQUIRE_CARD_FOLDERS(card);
        for (CardFolder &card : cards)
            writePhotos(card, 2);
        writePhotos(later, 3);
        RunningApp::Setup setup;
        setup.parts = [this](AppModel::Parts &parts, const QString &folder) {
            handMountedCards(mounts)(parts, folder);
            parts.ejector = ejector;
        };
        setup.settings = quietRunInto(destination.path(), QStringLiteral("Chosen"));
        setup.frameClock = frozenClock(clock);
        app = std::make_unique<RunningApp>(setup);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window, HangLimit::msecs));
        app->window->resize(windowSize());
        app->window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(app->window, HangLimit::msecs));
        stage = app->window->findChild<CardStageView *>(QStringLiteral("cardStage"));
        media = app->window->findChild<ClipsStageView *>();
        ASSERT_TRUE(stage && media);
        for (int i = 0; i < cardsMounted(); ++i) {
            mounts->mount(cards[i].root(), QStringLiteral("CARD%1").arg(i, 2, 10, QLatin1Char('0')));
            ASSERT_TRUE(waitUntil([&] { return rowOf(cards[i].root()) >= 0; }));
        }
        ASSERT_TRUE(waitUntil([&] { return settledOn(cardController().selectedCardID().value_or(QString())); }));
        pass(1);
        settleLayout();
        ASSERT_EQ(list()->verticalScrollBar()->maximum() > 0, scrolls())
            << (scrolls() ? "the list shows every card at once" : "the list does not show every card at once");
    }

    CardController &cardController() const { return app->model->cardController(); }
    QListView *list() const { return stage->list(); }
    // Time on the theme's clock passes, and its frames see it.
    void pass(double seconds) const
    {
        clock->advance(seconds);
        ThemeEnvironment::of(app->window)->ticker().tick();
        settleLayout();
    }
    int rowOf(const QString &root) const
    {
        for (int row = 0; row < stage->rows()->rowCount(); ++row)
            if (stage->rows()->row(row).card.url == root)
                return row;
        return -1;
    }
    QRect rectOf(const QString &root) const
    {
        const int row = rowOf(root);
        return row < 0 ? QRect() : list()->visualRect(stage->rows()->index(row));
    }
    QString selected() const { return cardController().selectedCardID().value_or(QString()); }
    bool selectedInView() const
    {
        const QRect rect = rectOf(selected());
        return !rect.isEmpty() && list()->viewport()->rect().contains(rect);
    }
    // The rows drawn wholly where the list shows them, top to bottom.
    QList<int> rowsInView() const
    {
        QList<int> rows;
        for (int row = 0; row < stage->rows()->rowCount(); ++row)
            if (list()->viewport()->rect().contains(list()->visualRect(stage->rows()->index(row))))
                rows << row;
        return rows;
    }
    // The card whose row is under `point` in the list's viewport; empty off the rows.
    QString cardAt(const QPoint &point) const
    {
        const QModelIndex index = list()->indexAt(point);
        return index.isValid() ? stage->rows()->row(index.row()).card.url : QString();
    }
    CardListView *cardList() const { return static_cast<CardListView *>(list()); }
    // The pointer comes to rest at `point` from elsewhere: a move to where the last application left it would not be
    // one.
    void restPointerAt(const QPoint &point) const
    {
        QTest::mouseMove(list()->viewport(), point + QPoint(8, 8));
        QTest::mouseMove(list()->viewport(), point);
    }
    // The card at `root` is shown, scanned and planned.
    bool settledOn(const QString &root) const
    {
        const std::shared_ptr<OffloadSession> &session = cardController().session();
        return session && session->card().url == root && !cardController().isScanning()
               && app->model->previewPlanner().preview()->isFor(session);
    }
    // The card mounted at `root` is listed and, when it took the selection, scanned and planned.
    bool cameIn(const QString &root) const { return rowOf(root) >= 0 && (selected() != root || settledOn(root)); }
    // The card whose offload has started, if any.
    QString started() const
    {
        const std::shared_ptr<OffloadSession> &session = cardController().session();
        const bool starts = app->model->offloadController().isStarting()
                            || (session && session->phase() != OffloadSession::Phase::ready);
        return starts && session ? session->card().url : QString();
    }
    ThemeProminentButton *offloadButton() const
    {
        auto *ready = app->window->findChild<ReadyRow *>(QStringLiteral("readyRow"));
        return ready ? ready->offloadButton() : nullptr;
    }
    QLineEdit *projectField() const { return media->nameField()->lineEdit(); }
    void closeMenus() const
    {
        for (QMenu *menu : app->window->findChildren<QMenu *>())
            if (menu->isVisible())
                menu->close();
    }

    std::deque<CardFolder> cards; // grown in place: a card's folder never moves
    CardFolder later;
    CardFolder another;
    QTemporaryDir destination;
    ModelMountSource *mounts = nullptr;
    std::shared_ptr<FakeEjector> ejector = std::make_shared<FakeEjector>();
    ManualFrameClock *clock = nullptr;
    std::unique_ptr<RunningApp> app;
    CardStageView *stage = nullptr;
    ClipsStageView *media = nullptr;
};

// Cards that came without the user's asking gave the keyboard to no field, whichever of them took the selection;
// an arrival and a removal leave the selected card in view, the list neither scrolling to the newcomer nor back to
// the top.
TEST_F(ChosenCard, ArrivalsTakeNoFocusAndTheSelectedCardStaysInViewAsCardsComeAndGo)
{
    EXPECT_FALSE(projectField()->hasFocus()) << "a card that arrived gave its project field the keyboard";

    // The user scrolls to the foot of the list and chooses a card there with the keys.
    list()->setFocus(Qt::TabFocusReason);
    list()->verticalScrollBar()->setValue(list()->verticalScrollBar()->maximum());
    const QString chosen = cards[cardCount - 3].root();
    list()->setCurrentIndex(stage->rows()->index(rowOf(chosen) + 1));
    QTest::keyClick(list(), Qt::Key_Up);
    ASSERT_EQ(selected(), chosen);
    ASSERT_TRUE(waitUntil([&] { return settledOn(chosen); }));
    pass(1);
    ASSERT_TRUE(selectedInView());
    ASSERT_GT(list()->verticalScrollBar()->value(), 0);
    QWidget *focus = QApplication::focusWidget();
    ASSERT_EQ(focus, list()) << "the card chosen with the arrows took the keyboard from the list";

    mounts->mount(later.root(), QStringLiteral("LATER"));
    ASSERT_TRUE(waitUntil([&] { return cameIn(later.root()); }));
    pass(1);
    EXPECT_TRUE(selectedInView()) << "an arrival left the selected card out of view";
    EXPECT_EQ(QApplication::focusWidget(), focus) << "an arrival moved the keyboard focus";

    // A card above the selected one leaves.
    mounts->unmount(cards[0].root());
    ASSERT_TRUE(waitUntil([&] { return rowOf(cards[0].root()) < 0; }));
    pass(1);
    EXPECT_TRUE(selectedInView()) << "a removal left the selected card out of view";
    EXPECT_GT(list()->verticalScrollBar()->value(), 0) << "a removal sent the list back to the top";
    EXPECT_EQ(QApplication::focusWidget(), focus) << "a removal moved the keyboard focus";
}

// The user types a project for their card; a card with nothing on it comes. What was typed stays, and the keys go on
// to the project field while it takes them, else to the card list, never to another field.
TEST_F(ChosenCard, ATypedProjectStaysWhenAnEmptyCardComes)
{
    const QString chosen = cards[2].root();
    const auto choose = [&] {
        list()->setFocus(Qt::TabFocusReason);
        list()->setCurrentIndex(stage->rows()->index(rowOf(chosen) + 1));
        QTest::keyClick(list(), Qt::Key_Up);
        ASSERT_EQ(selected(), chosen);
        ASSERT_TRUE(waitUntil([&] { return settledOn(chosen); }));
        pass(1);
    };
    choose();
    // Tab leads from the card list on to the project field.
    ASSERT_EQ(QApplication::focusWidget(), list());
    projectField()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(projectField()->hasFocus());
    projectField()->selectAll();
    QTest::keyClicks(projectField(), QStringLiteral("Coastline"));

    mounts->mount(another.root(), QStringLiteral("EMPTY"));
    // Nothing on it is planned: it has come in once it is listed and, if it took the selection, scanned.
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::shared_ptr<OffloadSession> &session = cardController().session();
            return rowOf(another.root()) >= 0
                   && (selected() != another.root()
                       || (session && session->card().url == another.root() && !cardController().isScanning()));
        }));
    pass(1);
    QWidget *focus = QApplication::focusWidget();
    EXPECT_TRUE((focus == projectField() && projectField()->isEnabled()) || focus == list())
        << "the keys went on to " << (focus ? focus->metaObject()->className() : "nothing");
    EXPECT_EQ(projectField()->text(), QStringLiteral("Coastline"));

    if (selected() != chosen)
        choose();
    EXPECT_EQ(projectField()->text(), QStringLiteral("Coastline"));
    EXPECT_EQ(cardController().session()->projectInput(), QStringLiteral("Coastline"));
}

// How the list stands: at the window's smallest size it scrolls; in a tall window it shows every card at once.
struct ListWay
{
    double moment; // seconds between a change and the presses after it
    bool tall;
};

class ChosenCardPress : public ChosenCard, public ::testing::WithParamInterface<ListWay>
{
protected:
    QSize windowSize() const override
    {
        return GetParam().tall ? QSize(MainWindow::minimumWindowSize.width(), 1500) : MainWindow::minimumWindowSize;
    }
};

// The user clicks their card's row, which leaves the keyboard on the card list; a card above it leaves and another
// card mounts. A Return and a click on Offload a moment later start the user's card or nothing, never the card that
// came (which only the model may give the selection, and then only a press after the moment, on a button that showed
// it, may start); the keyboard focus stays on the card list and the row under the pointer stays under it, whether the
// list scrolls or not.
TEST_P(ChosenCardPress, PressesAfterAnotherCardCameStartTheChosenCardOrNothing)
{
    const double moment = GetParam().moment;
    list()->verticalScrollBar()->setValue(list()->verticalScrollBar()->maximum());
    settleLayout();
    const QString chosen = cards[cardCount - 2].root();
    const QRect chosenRow = rectOf(chosen);
    ASSERT_TRUE(list()->viewport()->rect().contains(chosenRow));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(chosenRow.width() / 3, chosenRow.top() + 12));
    ASSERT_EQ(selected(), chosen);
    ASSERT_TRUE(waitUntil([&] { return settledOn(chosen); }));
    pass(1);
    EXPECT_EQ(QApplication::focusWidget(), list()) << "the card the user clicked took the keyboard from the list";
    // The row, grown with the selection, was kept wholly in view; the pointer rests on it.
    const QRect under = rectOf(chosen);
    const QPoint pointer(under.width() / 3, under.top() + 12);
    QTest::mouseMove(list()->viewport(), pointer);
    ASSERT_TRUE(under.contains(pointer));
    const auto rowTop = [&] { return list()->viewport()->y() + rectOf(chosen).top(); };
    const int top = rowTop();

    mounts->unmount(cards[0].root());
    ASSERT_TRUE(waitUntil([&] { return rowOf(cards[0].root()) < 0; }));
    pass(moment);
    EXPECT_EQ(rowTop(), top) << "a card leaving above moved the row under the pointer";

    mounts->mount(later.root(), QStringLiteral("LATER"));
    ASSERT_TRUE(waitUntil([&] { return cameIn(later.root()); }));
    EXPECT_EQ(selected(), chosen) << "the card that came took the selection from the card the user chose";
    pass(moment);

    EXPECT_EQ(QApplication::focusWidget(), list()) << "the card that came moved the keyboard focus";
    // The row may have lost the selection, and with it its status line; its top stays, and under the pointer.
    EXPECT_EQ(rowTop(), top) << "the row under the pointer moved";
    // The pointer has not moved on the screen: the list's viewport is where it was when the pointer came to rest.
    const QModelIndex pointed = list()->indexAt(list()->viewport()->mapFromParent(pointer));
    EXPECT_TRUE(pointed.isValid() && stage->rows()->row(pointed.row()).card.url == chosen)
        << "another card is under the pointer";

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    closeMenus();
    EXPECT_NE(started(), later.root()) << "Return " << moment << " s after the card came started it";
    if (!started().isEmpty())
        return;

    const bool looked = offloadButton() && offloadButton()->isEnabled();
    if (offloadButton())
        QTest::mouseClick(offloadButton(), Qt::LeftButton);
    const QString clicked = started();
    if (clicked.isEmpty())
        EXPECT_FALSE(looked) << "a click at " << moment << " s on a button that looked ready started nothing";
    else
        EXPECT_EQ(clicked, chosen) << "a click " << moment << " s after the card came started another card";
}

INSTANTIATE_TEST_SUITE_P(Moments, ChosenCardPress,
                         ::testing::Values(ListWay{0.1, false}, ListWay{0.5, false}, ListWay{1.0, false},
                                           ListWay{2.0, false}, ListWay{3.0, false}, ListWay{0.1, true},
                                           ListWay{1.0, true}),
                         [](const ::testing::TestParamInfo<ListWay> &info) {
                             return QStringLiteral("At%1ms%2")
                                 .arg(qRound(info.param.moment * 1000))
                                 .arg(info.param.tall ? QStringLiteral("NotScrolled") : QString())
                                 .toStdString();
                         });

// The arrows walk the card list: each selects the card above or below and leaves the keyboard in the list, however
// long its files take to come, so the next arrow goes on from there. A screen reader hears which row is selected.
TEST_F(ChosenCard, TheArrowsWalkTheListAndKeepTheKeyboardThere)
{
    list()->setFocus(Qt::TabFocusReason);
    list()->setCurrentIndex(stage->rows()->index(rowOf(cards[5].root())));
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(list());
    ASSERT_NE(access, nullptr);
    const std::pair<Qt::Key, int> walk[] = {{Qt::Key_Up, 4}, {Qt::Key_Up, 3}, {Qt::Key_Down, 4}, {Qt::Key_Down, 5},
                                            {Qt::Key_Down, 6}, {Qt::Key_Up, 5}};
    for (const auto &[key, card] : walk) {
        SCOPED_TRACE(card);
        QTest::keyClick(QApplication::focusWidget(), key);
        ASSERT_EQ(selected(), cards[card].root()) << "the arrow did not select the next card";
        ASSERT_TRUE(waitUntil([&, card = card] { return settledOn(cards[card].root()); }));
        pass(1);
        ASSERT_EQ(QApplication::focusWidget(), list()) << "the card's files took the keyboard from the list";
        // The selected row, and it alone, is selected to a screen reader; every row can be.
        int heard = 0;
        for (int child = 0; child < access->childCount(); ++child) {
            QAccessibleInterface *cell = access->child(child);
            ASSERT_NE(cell, nullptr);
            EXPECT_TRUE(cell->state().selectable) << cell->text(QAccessible::Name).toStdString();
            if (!cell->state().selected)
                continue;
            ++heard;
            EXPECT_TRUE(cell->text(QAccessible::Name).startsWith(stage->rows()->row(rowOf(selected())).card.name))
                << "heard as selected: " << cell->text(QAccessible::Name).toStdString();
        }
        EXPECT_EQ(heard, 1) << "rows heard as selected";
    }
}

// The same click on the user's card, then Return, twenty times while other cards come and go around it: the click
// leaves the keyboard on the card list every time, and Return does what the row shows: it opens the card's actions
// when they are drawn ready, and nothing (never an offload) in the moment after a change, while the row draws them
// (and its keyboard ring) faint.
TEST_F(ChosenCard, TheSameClickAndReturnDoTheSameAroundArrivals)
{
    const QString chosen = cards[4].root();
    const double beforeClick[] = {0, 0.2, 0.45, 0.6, 1.0};
    const double beforeReturn[] = {0, 0.1, 0.3, 0.5, 0.7, 1.2};
    int opened = 0;
    int refused = 0;
    for (int trial = 0; trial < 20; ++trial) {
        SCOPED_TRACE(trial);
        // A card comes or goes, by turns above and below the user's card.
        CardFolder &other = trial % 4 < 2 ? later : cards[0];
        const bool present = rowOf(other.root()) >= 0;
        if (present)
            mounts->unmount(other.root());
        else
            mounts->mount(other.root(), &other == &later ? QStringLiteral("LATER") : QStringLiteral("CARD00"));
        ASSERT_TRUE(
            waitUntil([&] { return present ? rowOf(other.root()) < 0 : cameIn(other.root()); }));
        pass(beforeClick[trial % 5]);

        // The user brings their card into view where it is not.
        if (!list()->viewport()->rect().contains(rectOf(chosen))) {
            list()->scrollTo(stage->rows()->index(rowOf(chosen)));
            settleLayout();
        }
        const QRect row = rectOf(chosen);
        ASSERT_TRUE(list()->viewport()->rect().intersects(row));
        const QPoint point(row.width() / 3, row.top() + 12);
        QTest::mouseMove(list()->viewport(), point);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, point);
        ASSERT_EQ(selected(), chosen);
        ASSERT_TRUE(waitUntil([&] { return settledOn(chosen); }));
        EXPECT_EQ(QApplication::focusWidget(), list()) << "the click left the keyboard elsewhere";
        pass(beforeReturn[trial % 6]);

        const bool drawnReady = stage->look(chosen).actionsEnabled;
        ASSERT_EQ(drawnReady, stage->actionsTakePresses());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        EXPECT_EQ(menu != nullptr, drawnReady) << "Return did other than the row showed";
        EXPECT_TRUE(started().isEmpty()) << "Return started an offload";
        EXPECT_FALSE(projectField()->hasFocus());
        EXPECT_EQ(selected(), chosen);
        (menu ? opened : refused) += 1;
        closeMenus();
        app->window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(app->window, HangLimit::msecs));
    }
    EXPECT_GT(opened, 0);
    EXPECT_GT(refused, 0);
}

// How the space held for a resting pointer goes back: the pointer moves, or it rests a moment; or the user scrolls
// through it with the wheel while it is held.
enum class HeldSpaceEnd
{
    pointerMoves,
    rest,
    wheel,
};

class HeldSpace : public ChosenCard, public ::testing::WithParamInterface<HeldSpaceEnd>
{
protected:
    void TearDown() override
    {
        // The application lets its cards go before their folders do.
        app.reset();
        ChosenCard::TearDown();
    }

    // The cards whose rows are drawn, wholly or in part, where the list shows them.
    QSet<QString> shownCards() const
    {
        QSet<QString> shown;
        const QRect area = list()->contentsRect();
        for (int row = 0; row < stage->rows()->rowCount(); ++row) {
            const QRect rect = list()->visualRect(stage->rows()->index(row));
            if (QRect(list()->viewport()->mapTo(list(), rect.topLeft()), rect.size()).intersects(area))
                shown.insert(stage->rows()->row(row).card.url);
        }
        return shown;
    }

    std::array<CardFolder, 3> newcomers;
};

// With the list at its top, four cards leave above the row under the resting pointer and three others come. The
// space of the first to leave is held, so the row stays under the pointer; no more than one row's space is ever held,
// so the list never shows more than one card fewer than it has room for, and the rows move as more leave. The rows
// are drawn, and told to a screen reader, inside the list; the wheel scrolls through the held space to every card;
// and the space goes back once the pointer moves, or 1.5 s after the rows last moved while it rests.
TEST_P(HeldSpace, HoldsTheRowUnderThePointerWithoutHidingACard)
{
    list()->verticalScrollBar()->setValue(0);
    settleLayout();
    // The lowest row wholly in view with four cards above it.
    const QList<int> inView = rowsInView();
    ASSERT_GE(inView.size(), 5) << "fewer than five rows in view";
    const int pointed = inView.last();
    ASSERT_GE(pointed, 4);
    const QString card = stage->rows()->row(pointed).card.url;
    const QRect rect = rectOf(card);
    const QPoint pointer(rect.width() / 3, rect.top() + 12);
    restPointerAt(pointer);
    pass(1);
    const auto rowTop = [&] { return list()->viewport()->mapTo(app->window, rectOf(card).topLeft()).y(); };
    const int top = rowTop();
    const int fit = rowsInView().size();
    const auto heldAtMostARow = [&](const char *after) {
        int tallest = 0;
        for (int row = 0; row < stage->rows()->rowCount(); ++row)
            tallest = std::max(tallest, list()->visualRect(stage->rows()->index(row)).height());
        EXPECT_LE(std::abs(cardList()->held()), tallest) << "more than one row's space held after " << after;
        EXPECT_GE(rowsInView().size(), fit - 1) << "the list showed fewer cards than fit after " << after;
    };
    // A card above the pointer that is not the selected one (its leaving would move the selection).
    const auto leaveAbove = [&](const char *what) {
        QString leaving;
        for (int row = 0; row < stage->rows()->rowCount() && leaving.isEmpty(); ++row) {
            const QString path = stage->rows()->row(row).card.url;
            if (path != selected() && rectOf(path).bottom() < pointer.y())
                leaving = path;
        }
        ASSERT_FALSE(leaving.isEmpty()) << "no card above the pointer to leave " << what;
        mounts->unmount(leaving);
        ASSERT_TRUE(waitUntil([&] { return rowOf(leaving) < 0; }));
    };

    for (int gone = 0; gone < 4; ++gone) {
        leaveAbove("");
        pass(0.3);
        if (gone == 0) {
            EXPECT_EQ(rowTop(), top) << "the row under the resting pointer moved as one card left above it";
            EXPECT_NE(cardList()->held(), 0) << "no space was held for the row that left above the pointer";
        }
        heldAtMostARow("a card left");
    }
    for (int i = 0; i < 3; ++i) {
        writePhotos(newcomers[i], 2);
        mounts->mount(newcomers[i].root(), QStringLiteral("NEW%1").arg(i));
        ASSERT_TRUE(waitUntil([&] { return cameIn(newcomers[i].root()); }));
        pass(0.3);
        heldAtMostARow("a card came");
    }
    // The viewport stays where the list is: the rows a screen reader is told of are where they are drawn.
    EXPECT_TRUE(list()->contentsRect().contains(list()->viewport()->geometry()))
        << "the rows were moved past the list's own area";
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(list());
    ASSERT_NE(access, nullptr);
    const QRect listOnScreen(list()->mapToGlobal(list()->contentsRect().topLeft()), list()->contentsRect().size());
    for (int child = 0; child < access->childCount(); ++child) {
        const QRect told = access->child(child)->rect();
        if (!told.isEmpty() && !access->child(child)->state().invisible) {
            EXPECT_TRUE(listOnScreen.intersects(told))
                << access->child(child)->text(QAccessible::Name).toStdString() << " told outside the list";
        }
    }

    switch (GetParam()) {
    case HeldSpaceEnd::wheel: {
        // Every card is reached by the wheel: the list scrolls while space is held.
        QSet<QString> seen = shownCards();
        for (int turn = 0; turn < 100; ++turn) {
            const int before = list()->verticalScrollBar()->value();
            QWheelEvent wheel(pointer, list()->viewport()->mapToGlobal(pointer), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(list()->viewport(), &wheel);
            settleLayout();
            seen += shownCards();
            if (list()->verticalScrollBar()->value() == before)
                break;
        }
        for (int row = 0; row < stage->rows()->rowCount(); ++row)
            EXPECT_TRUE(seen.contains(stage->rows()->row(row).card.url))
                << stage->rows()->row(row).card.name.toStdString() << " could not be scrolled into view";
        return;
    }
    case HeldSpaceEnd::pointerMoves:
        QTest::mouseMove(list()->viewport(), pointer + QPoint(4, 2));
        break;
    case HeldSpaceEnd::rest: {
        // One more card leaves above the pointer: the space is held 1.5 s from then, on the frozen clock, to the
        // frame, and given back after.
        leaveAbove("last");
        const int held = cardList()->held();
        ASSERT_NE(held, 0);
        for (const double step : {0.7, 0.7, 0.05})
            pass(step);
        EXPECT_EQ(cardList()->held(), held) << "the space went back before the pointer rested 1.5 s";
        pass(0.1);
        pass(0.05);
        EXPECT_LT(std::abs(cardList()->held()), std::abs(held)) << "the space was still held 1.6 s into the rest";
        break;
    }
    }
    pass(1);
    pass(1);
    EXPECT_EQ(cardList()->held(), 0) << "the held space was not given back";
    EXPECT_EQ(list()->verticalScrollBar()->minimum(), 0);
    // No empty band is left above the rows.
    EXPECT_LE(list()->visualRect(stage->rows()->index(0)).top(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ends, HeldSpace,
                         ::testing::Values(HeldSpaceEnd::pointerMoves, HeldSpaceEnd::rest, HeldSpaceEnd::wheel),
                         [](const ::testing::TestParamInfo<HeldSpaceEnd> &info) {
                             switch (info.param) {
                             case HeldSpaceEnd::pointerMoves:
                                 return std::string("PointerMoves");
                             case HeldSpaceEnd::rest:
                                 return std::string("Rest");
                             case HeldSpaceEnd::wheel:
                                 return std::string("Wheel");
                             }
                             return std::string();
                         });

// Twenty times the pointer rests on a row, the selected card is pulled (so Orvel selects another card, whose row
// grows) and the user clicks where the pointer is within a second: with the list at its top and at its end, the
// pointer above, below and on the pulled card's row. The click selects the card that was under the pointer, or
// nothing when that card is gone; never another card.
TEST_F(ChosenCard, APulledSelectionMovesNoRowUnderThePointer)
{
    const double moments[] = {0, 0.3, 0.6, 0.9, 0.5};
    int wrong = 0;
    int lost = 0;
    int moved = 0;
    for (int trial = 0; trial < 20; ++trial) {
        SCOPED_TRACE(trial);
        const bool atEnd = trial / 4 % 2 == 1;
        const auto visible = [&] {
            QList<int> rows;
            for (int row = 0; row < stage->rows()->rowCount(); ++row)
                if (list()->viewport()->rect().contains(list()->visualRect(stage->rows()->index(row))))
                    rows << row;
            return rows;
        };
        const auto scroll = [&] {
            list()->verticalScrollBar()->setValue(atEnd ? list()->verticalScrollBar()->maximum() : 0);
            settleLayout();
        };
        scroll();
        QList<int> shown = visible();
        ASSERT_GE(shown.size(), 4);
        // Which card is selected, and which row the pointer rests on, by the trial's place in the table.
        int pulledRow = 0;
        int pointedRow = 0;
        switch (trial % 4) {
        case 0: pulledRow = shown[0]; pointedRow = shown[2]; break; // the pointer below the pulled card
        case 1: pulledRow = shown[3]; pointedRow = shown[1]; break; // above it
        case 2: pulledRow = pointedRow = shown[2]; break;           // on it
        case 3: pulledRow = 0; pointedRow = shown[2]; break;        // the first card is pulled
        }
        const CardVolume pulled = stage->rows()->row(pulledRow).card;
        const QString pointedCard = stage->rows()->row(pointedRow).card.url;
        // The user selects the card that will be pulled.
        list()->scrollTo(stage->rows()->index(pulledRow));
        settleLayout();
        const QRect pulledRect = rectOf(pulled.url);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(pulledRect.width() / 3, pulledRect.top() + 12));
        ASSERT_EQ(selected(), pulled.url);
        ASSERT_TRUE(waitUntil([&] { return settledOn(pulled.url); }));
        pass(1);
        scroll();
        if (!list()->viewport()->rect().contains(rectOf(pointedCard))) {
            list()->scrollTo(stage->rows()->index(rowOf(pointedCard)));
            settleLayout();
        }
        // The pointer comes to rest on the row: space held for the user's own click goes back as it moves.
        QPoint pointer;
        for (int move = 0; move < 3 && !rectOf(pointedCard).contains(pointer); ++move) {
            const QRect pointedRect = rectOf(pointedCard);
            pointer = QPoint(pointedRect.width() / 3, pointedRect.top() + 12);
            QTest::mouseMove(list()->viewport(), pointer + QPoint(8, 8));
            QTest::mouseMove(list()->viewport(), pointer);
            pass(1);
            pass(1);
        }
        ASSERT_TRUE(rectOf(pointedCard).contains(pointer));
        const int top = rectOf(pointedCard).top();

        mounts->unmount(pulled.url);
        ASSERT_TRUE(waitUntil(
            [&] { return rowOf(pulled.url) < 0 && !selected().isEmpty() && settledOn(selected()); }));
        const QString orvels = selected();
        pass(moments[trial % 5]);
        if (pointedCard != pulled.url && rectOf(pointedCard).top() != top) {
            ++moved;
            ADD_FAILURE() << "the row under the pointer moved by " << rectOf(pointedCard).top() - top;
        }
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, pointer);
        // Nothing selected (the card under the pointer gone, or another slid under it) is no wrong click.
        if (selected() != pointedCard && selected() != orvels) {
            ++wrong;
            ADD_FAILURE() << "the click selected " << selected().toStdString() << ", not "
                          << pointedCard.toStdString();
        }
        if (pointedCard != pulled.url && selected() != pointedCard)
            ++lost;

        // The pulled card comes back for the next trial.
        mounts->mount(pulled.url, pulled.name);
        ASSERT_TRUE(waitUntil([&] { return cameIn(pulled.url); }));
        ASSERT_TRUE(waitUntil([&] { return settledOn(selected()); }));
        pass(2);
    }
    std::cout << "clicks on another card: " << wrong << " of 20; clicks on a card still under the pointer that did "
              << "nothing: " << lost << "; rows moved under the pointer: " << moved << '\n';
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(lost, 0);
}

// A click acts only on the card the pointer moved onto. The pointer rests on a card that leaves, and the card below it
// slides under the pointer: a click there does nothing, the moment after the change long over. Once the pointer moves
// onto that card, a click selects it.
TEST_F(ChosenCard, AClickActsOnlyOnTheCardThePointerMovedOnto)
{
    list()->verticalScrollBar()->setValue(0);
    settleLayout();
    // The user selects the first card, which then keeps its place as the cards below it leave.
    const QString first = stage->rows()->row(0).card.url;
    const QRect firstRect = rectOf(first);
    const QPoint onFirst(firstRect.width() / 3, firstRect.top() + 12);
    restPointerAt(onFirst);
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, onFirst);
    ASSERT_EQ(selected(), first);
    ASSERT_TRUE(waitUntil([&] { return settledOn(first); }));
    pass(1);

    const QString leaving = stage->rows()->row(3).card.url;
    const QString next = stage->rows()->row(4).card.url;
    const QRect rect = rectOf(leaving);
    ASSERT_TRUE(list()->viewport()->rect().contains(rect));
    const QPoint pointer(rect.width() / 3, rect.top() + 12);
    restPointerAt(pointer);
    pass(1);
    pass(1);
    mounts->unmount(leaving);
    ASSERT_TRUE(waitUntil([&] { return rowOf(leaving) < 0; }));
    pass(1);
    ASSERT_TRUE(stage->actionsTakePresses()) << "the moment after the change is not over";
    ASSERT_EQ(cardAt(pointer), next) << "the card below did not slide under the resting pointer";

    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, pointer);
    EXPECT_EQ(selected(), first) << "a click selected the card that slid under the resting pointer";

    const QPoint moved = pointer + QPoint(6, 2);
    ASSERT_EQ(cardAt(moved), next);
    QTest::mouseMove(list()->viewport(), moved);
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, moved);
    EXPECT_EQ(selected(), next) << "a click on the card the pointer moved onto did nothing";
}

// Thirty-six cards in a window as tall as a large screen's.
class CrowdedList : public ChosenCard
{
protected:
    QSize windowSize() const override { return {MainWindow::minimumWindowSize.width(), 1040}; }
    int cardsMounted() const override { return 36; }
};

// Ten times the user scrolls to the foot of the list, clicks a card near the bottom and leaves the pointer resting on
// it; the card is pulled, so Orvel selects another; then three more are pulled while the pointer rests: the card now
// under it, one above it, and the selected one. After each the list shows no more than one card fewer than it showed
// before (no held band empties it), and the selected card is in view.
TEST_F(CrowdedList, PulledCardsLeaveTheListFullAndTheSelectionInView)
{
    const double moments[] = {0, 0.1, 0.3, 0.6, 1.0};
    QList<qsizetype> afterFirst;
    QList<qsizetype> before;
    qsizetype fewest = 1000;
    for (int trial = 0; trial < 10; ++trial) {
        SCOPED_TRACE(trial);
        list()->verticalScrollBar()->setValue(list()->verticalScrollBar()->maximum());
        settleLayout();
        const QList<int> shown = rowsInView();
        ASSERT_GE(shown.size(), 8);
        const CardVolume chosen = stage->rows()->row(shown[shown.size() - 1 - trial % 3]).card;
        // The pointer comes to rest on the row, which may move as it grows with the selection.
        QPoint pointer;
        for (int move = 0; move < 3 && cardAt(pointer) != chosen.url; ++move) {
            const QRect rect = rectOf(chosen.url);
            pointer = QPoint(rect.width() / 3, rect.top() + 12);
            restPointerAt(pointer);
            if (selected() != chosen.url) {
                QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, pointer);
                ASSERT_EQ(selected(), chosen.url);
                ASSERT_TRUE(waitUntil([&] { return settledOn(chosen.url); }));
            }
            pass(1);
            pass(1);
        }
        ASSERT_EQ(cardAt(pointer), chosen.url);
        ASSERT_EQ(cardList()->held(), 0);
        const qsizetype fit = rowsInView().size();
        before << fit;

        QList<CardVolume> pulled;
        qsizetype onScreen = 0;
        // By value: the rows the card is taken from are set anew as it leaves.
        const auto pull = [&](const CardVolume card, double moment, const char *what) {
            SCOPED_TRACE(what);
            pulled << card;
            mounts->unmount(card.url);
            ASSERT_TRUE(waitUntil([&] { return rowOf(card.url) < 0 && !selected().isEmpty() && settledOn(selected()); }))
                << "listed " << (rowOf(card.url) >= 0) << ", selected " << selected().toStdString() << ", settled "
                << settledOn(selected());
            pass(moment);
            onScreen = rowsInView().size();
            fewest = std::min(fewest, onScreen);
            EXPECT_GE(onScreen, fit - 1) << "cards on screen after " << what << ", of " << fit << " before";
            EXPECT_TRUE(selectedInView()) << "the selected card out of view after " << what;
        };
        pull(chosen, moments[trial % 5], "the chosen card was pulled");
        if (HasFatalFailure())
            return;
        afterFirst << onScreen;

        const QString under = cardAt(pointer);
        if (!under.isEmpty() && under != selected())
            pull(stage->rows()->row(rowOf(under)).card, 0.3, "the card under the pointer was pulled");
        for (int row = 0; row < stage->rows()->rowCount(); ++row) {
            const QRect rect = list()->visualRect(stage->rows()->index(row));
            const CardStage::Row &card = stage->rows()->row(row);
            if (!card.isSelected && list()->viewport()->rect().contains(rect) && rect.bottom() < pointer.y()) {
                pull(card.card, 0.3, "a card above the pointer was pulled");
                break;
            }
        }
        pull(stage->rows()->row(rowOf(selected())).card, 0.3, "the selected card was pulled");
        if (HasFatalFailure())
            return;

        // The pulled cards come back for the next trial.
        for (const CardVolume &card : std::as_const(pulled)) {
            mounts->mount(card.url, card.name);
            ASSERT_TRUE(waitUntil([&] { return cameIn(card.url); }));
        }
        ASSERT_TRUE(waitUntil([&] { return settledOn(selected()); }));
        pass(2);
    }
    std::cout << "cards on screen in a list " << list()->viewport()->height()
              << " px tall after a card near the bottom was pulled (before):";
    for (int trial = 0; trial < afterFirst.size(); ++trial)
        std::cout << ' ' << afterFirst[trial] << " (" << before[trial] << ')';
    std::cout << "; fewest after any pull: " << fewest << '\n';
}
