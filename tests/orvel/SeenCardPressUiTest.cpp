// A press in the window the application assembles acts on the card the user saw. Another card that arrives and takes
// the selection, or a scan that ends, leaves the Offload button without a press for a moment, and without one until
// the plan it would start is known; a click on a card's row acts only on the row it was pressed on, and the selected
// card's actions, by pointer or key, take no press for a moment after the rows changed without the user. The theme's
// clock is the test's own, so the moment passes only when the test says.
#include "CardApp.h"
#include "app/ModelFixture.h"
#include "app/cards/CardController.h"
#include "app/destination/PreviewPlanner.h"
#include "ui/main/CardStageView.h"
#include "ui/main/MainWindow.h"
#include "ui/main/ReadyRow.h"
#include "ui/main/models/CardListModel.h"
#include "ui/theme/FrameClock.h"
#include "ui/theme/PressSettle.h"
#include "ui/theme/ThemeEnvironment.h"
#include "ui/theme/ThemeProminentButton.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QListView>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <functional>
#include <ostream>

namespace {

// The running application on a clock that stands still, with cards the test mounts by hand and an ejector that only
// remembers what it was asked to eject.
struct FrozenApp
{
    explicit FrozenApp(const QString &destination)
    {
        RunningApp::Setup setup;
        setup.parts = [this](AppModel::Parts &parts, const QString &folder) {
            handMountedCards(mounts)(parts, folder);
            parts.ejector = ejector;
        };
        setup.settings = quietRunInto(destination, QStringLiteral("Seen"));
        setup.frameClock = frozenClock(clock);
        app = std::make_unique<RunningApp>(setup);
    }

    // Time on the theme's clock passes, and its frames see it.
    void pass(double seconds) const
    {
        clock->advance(seconds);
        ThemeEnvironment::of(app->window)->ticker().tick();
    }
    CardController &cards() const { return app->model->cardController(); }
    ThemeProminentButton *offloadButton() const
    {
        auto *ready = app->window->findChild<ReadyRow *>(QStringLiteral("readyRow"));
        return ready ? ready->offloadButton() : nullptr;
    }
    bool offloadEnabled() const { return offloadButton() && offloadButton()->isEnabled(); }
    // A click on the Offload button, where it is; false when the bar shows none.
    bool clickOffload() const
    {
        ThemeProminentButton *button = offloadButton();
        if (!button)
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }
    // The card at `root` is selected, scanned, and the names its offload would copy with are planned.
    bool planned(const QString &root) const
    {
        return waitUntil(
            [&] {
                const std::shared_ptr<OffloadSession> &session = cards().session();
                return session && session->card().url == root && !cards().isScanning()
                       && app->model->previewPlanner().preview()->isFor(session);
            });
    }
    bool startsOrRuns() const
    {
        const std::shared_ptr<OffloadSession> &session = cards().session();
        return app->model->offloadController().isStarting()
               || (session && session->phase() != OffloadSession::Phase::ready);
    }

    ModelMountSource *mounts = nullptr;
    std::shared_ptr<FakeEjector> ejector = std::make_shared<FakeEjector>();
    ManualFrameClock *clock = nullptr;
    std::unique_ptr<RunningApp> app;
};

} // namespace

// The application with the card the user sees selected, scanned and planned, a second past its scan; the other card
// is still to come.
class SeenCardPress : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ORVEL_REQUIRE_CARD_FOLDERS(seen);
        writePhotos(seen, 3);
        writePhotos(came, 5);
        frozen = std::make_unique<FrozenApp>(destination.path());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frozen->app->window, HangLimit::msecs));
        frozen->mounts->mount(seen.root(), QStringLiteral("SEEN"));
        ASSERT_TRUE(frozen->planned(seen.root()));
        frozen->pass(1);
        ASSERT_TRUE(frozen->offloadEnabled())
            << frozen->app->model->offloadController().offloadBlocker().value_or(QString()).toStdString();
    }

    CardFolder seen;
    CardFolder came;
    QTemporaryDir destination;
    std::unique_ptr<FrozenApp> frozen;
};

TEST_F(SeenCardPress, AClickJustAfterAnotherCardArrivedStartsNothingAndOneAMomentLaterOffloadsTheCardShown)
{
    // Another card arrives, takes the selection and is scanned and planned, all within an instant of the clock.
    frozen->mounts->mount(came.root(), QStringLiteral("CAME"));
    ASSERT_TRUE(frozen->planned(came.root()));
    frozen->pass(0.1);
    EXPECT_FALSE(frozen->offloadEnabled()) << "it shows that a press would not act yet";
    ASSERT_TRUE(frozen->clickOffload());
    ASSERT_FALSE(frozen->startsOrRuns()) << "a click 100 ms after the card came started its offload";
    QTest::keyClick(frozen->app->window, Qt::Key_Return);
    ASSERT_FALSE(frozen->startsOrRuns()) << "Return 100 ms after the card came started its offload";

    frozen->pass(0.5);
    ASSERT_TRUE(frozen->offloadEnabled());
    QSignalSpy started(&frozen->app->model->offloadController(), &OffloadController::offloadStarted);
    ASSERT_TRUE(frozen->clickOffload());
    ASSERT_TRUE(started.count() > 0 || started.wait(HangLimit::msecs));
    EXPECT_EQ(frozen->cards().session()->card().url, came.root());
}

TEST_F(SeenCardPress, AClickBetweenTheScansEndAndItsPlanStartsNothing)
{
    // The moment the scan's session is on screen, long before its plan can have come back from the worker, the
    // moment after the change has passed and the user clicks.
    bool clicked = false;
    bool enabled = true;
    bool startedThen = false;
    QObject::connect(&frozen->cards(), &CardController::sessionChanged, frozen->app->window, [&] {
        const std::shared_ptr<OffloadSession> &session = frozen->cards().session();
        if (clicked || !session || session->card().url != came.root())
            return;
        clicked = true;
        frozen->pass(1);
        enabled = frozen->offloadEnabled();
        startedThen = frozen->clickOffload() && frozen->startsOrRuns();
    });
    frozen->mounts->mount(came.root(), QStringLiteral("GAP"));
    ASSERT_TRUE(waitUntil([&] { return clicked; }));
    EXPECT_FALSE(enabled) << "the button offered an offload whose plan was not known";
    ASSERT_FALSE(startedThen) << "a click before the plan was known started the offload";

    ASSERT_FALSE(frozen->startsOrRuns());
    ASSERT_TRUE(frozen->planned(came.root()));
    frozen->pass(1);
    QSignalSpy started(&frozen->app->model->offloadController(), &OffloadController::offloadStarted);
    ASSERT_TRUE(frozen->clickOffload());
    EXPECT_TRUE(started.count() > 0 || started.wait(HangLimit::msecs));
}

TEST_F(SeenCardPress, ARowPressedWhileAnotherCardArrivesKeepsItsCardAndEjectsNothingOnRelease)
{
    auto *stage = frozen->app->window->findChild<CardStageView *>(QStringLiteral("cardStage"));
    ASSERT_TRUE(stage);
    const QRect seenActions = stage->actionsButtonRect();
    ASSERT_FALSE(seenActions.isEmpty());

    // The press lands on the actions of the card shown, which makes it the user's; before it is released another
    // card arrives, and is only listed beside it. The pointer is let go over the selected card's actions.
    QWidget *rows = stage->list()->viewport();
    QTest::mousePress(rows, Qt::LeftButton, {}, seenActions.center());
    frozen->mounts->mount(came.root(), QStringLiteral("CAME"));
    ASSERT_TRUE(waitUntil([&] { return stage->rows()->rowCount() == 2; }));
    EXPECT_EQ(frozen->cards().selectedCardID(), seen.root()) << "an arrival took the card the user pressed on";
    const QRect shownActions = stage->actionsButtonRect();
    ASSERT_FALSE(shownActions.isEmpty());
    QTest::mouseRelease(rows, Qt::LeftButton, {}, shownActions.center());
    for (QMenu *menu : stage->findChildren<QMenu *>())
        if (menu->isVisible())
            menu->close();
    EXPECT_FALSE(frozen->app->model->cardActions().isEjecting());
    EXPECT_TRUE(frozen->ejector->ejected().isEmpty());

    // A press on the card shown, once the moment after it came has passed, acts on it.
    frozen->pass(PressSettle::seconds);
    ASSERT_TRUE(frozen->app->triggerCardAction(QStringLiteral("Eject Card")));
    ASSERT_TRUE(waitUntil([&] { return !frozen->ejector->ejected().isEmpty(); }));
    EXPECT_EQ(frozen->ejector->ejected(), QStringList{seen.root()});
}

namespace {

// A way the user opens the selected card's actions: a press on its "…" button, a right click on its row, or a key on
// the card list.
struct ActionsWay
{
    const char *name;
    std::function<void(CardStageView &)> open;
    friend void PrintTo(const ActionsWay &way, std::ostream *out) { *out << way.name; }
};

void pressKey(CardStageView &stage, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    stage.list()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(stage.list(), key, modifiers);
}

const ActionsWay actionsWays[] = {
    {"TheActionsButton",
     [](CardStageView &stage) {
         QTest::mouseClick(stage.list()->viewport(), Qt::LeftButton, {}, stage.actionsButtonRect().center());
     }},
    {"ARightClickOnTheRow",
     [](CardStageView &stage) {
         QWidget *rows = stage.list()->viewport();
         const QPoint point(rows->width() / 3, stage.actionsButtonRect().center().y());
         QContextMenuEvent event(QContextMenuEvent::Mouse, point, rows->mapToGlobal(point));
         QApplication::sendEvent(rows, &event);
     }},
    {"TheMenuKey", [](CardStageView &stage) { pressKey(stage, Qt::Key_Menu); }},
    {"ShiftF10", [](CardStageView &stage) { pressKey(stage, Qt::Key_F10, Qt::ShiftModifier); }},
    {"Return", [](CardStageView &stage) { pressKey(stage, Qt::Key_Return); }},
};

QMenu *visibleMenu(const CardStageView &stage)
{
    for (QMenu *menu : stage.findChildren<QMenu *>())
        if (menu->isVisible())
            return menu;
    return nullptr;
}

// Chooses "Eject Card" in the open menu, when it is there and enabled; closes the menu.
void chooseEject(QMenu &menu)
{
    for (QAction *action : menu.actions())
        if (action->text() == QStringLiteral("Eject Card") && action->isEnabled())
            action->trigger();
    menu.close();
}

} // namespace

// The assembled application's card list, and where a card's row is in it.
class SeenCardRows : public SeenCardPress
{
protected:
    CardStageView *stage() const { return frozen->app->window->findChild<CardStageView *>(QStringLiteral("cardStage")); }
    // The row of the card at `root`, in the list's viewport.
    QRect rowOf(const QString &root) const
    {
        for (int row = 0; row < stage()->rows()->rowCount(); ++row)
            if (stage()->rows()->row(row).card.url == root)
                return stage()->list()->visualRect(stage()->rows()->index(row));
        return {};
    }
};

class SeenCardActions : public SeenCardRows, public ::testing::WithParamInterface<ActionsWay>
{
};

// Another card arrives and takes the selection: its row may now lie under the pointer where the card the user saw was,
// and the keys act on it. The user's press a moment after opens nothing; half a second on it opens the actions of the
// card shown, and the user's own choice of a card leaves its actions open to a press at once.
TEST_P(SeenCardActions, APressJustAfterAnotherCardArrivedOpensNothingAndOneAMomentLaterActsOnTheCardShown)
{
    CardStageView *cards = stage();
    ASSERT_TRUE(cards);
    frozen->app->window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frozen->app->window, HangLimit::msecs));
    frozen->mounts->mount(came.root(), QStringLiteral("CAME"));
    ASSERT_TRUE(frozen->planned(came.root()));
    frozen->pass(0.1);
    ASSERT_FALSE(cards->actionsButtonRect().isEmpty());
    EXPECT_FALSE(cards->actionsTakePresses());
    EXPECT_FALSE(cards->look(came.root()).actionsEnabled) << "the actions looked ready for a press they refuse";

    GetParam().open(*cards);
    QMenu *opened = visibleMenu(*cards);
    if (opened)
        chooseEject(*opened);
    EXPECT_FALSE(opened) << "a press 100 ms after the card came opened its actions";
    EXPECT_FALSE(frozen->app->model->cardActions().isEjecting());
    EXPECT_TRUE(frozen->ejector->ejected().isEmpty());

    frozen->pass(0.5);
    EXPECT_TRUE(cards->actionsTakePresses());
    EXPECT_TRUE(cards->look(came.root()).actionsEnabled);
    GetParam().open(*cards);
    ASSERT_TRUE(waitUntil([&] { return (opened = visibleMenu(*cards)) != nullptr; }))
        << "a press 600 ms after the card came opened nothing";
    chooseEject(*opened);
    ASSERT_TRUE(waitUntil([&] { return !frozen->ejector->ejected().isEmpty(); }));
    EXPECT_EQ(frozen->ejector->ejected(), QStringList{came.root()});
    ASSERT_TRUE(waitUntil([&] { return !frozen->app->model->cardActions().isEjecting(); }));

    // The user picks the card first shown with a click on its row; its actions take a press at once.
    frozen->pass(1);
    ASSERT_NE(frozen->cards().selectedCardID(), seen.root());
    const QRect seenRow = rowOf(seen.root());
    ASSERT_FALSE(seenRow.isEmpty());
    QTest::mouseClick(cards->list()->viewport(), Qt::LeftButton, {}, QPoint(seenRow.width() / 3, seenRow.center().y()));
    ASSERT_EQ(frozen->cards().selectedCardID(), seen.root());
    EXPECT_TRUE(cards->actionsTakePresses()) << "the user's own choice of a card refused the next press";
    GetParam().open(*cards);
    ASSERT_TRUE(waitUntil([&] { return (opened = visibleMenu(*cards)) != nullptr; }))
        << "a press right after the user chose the card opened nothing";
    chooseEject(*opened);
    ASSERT_TRUE(waitUntil([&] { return frozen->ejector->ejected().size() == 2; }));
    EXPECT_EQ(frozen->ejector->ejected(), (QStringList{came.root(), seen.root()}));
}

// A click on a card's row, then Return, as X hands them to a busy application: the pointer's move, the press and the
// release wait in the window's queue and are taken together. Meanwhile another card arrives and is only listed beside
// the one the user chose, as cards come and go on a busy reader; the moment after it has not passed when Return
// comes. The click selects the card, and Return opens the actions of that card: the card the keys act on did not
// change, wherever the rows went.
TEST_F(SeenCardRows, AClickThenReturnOpensTheClickedCardsActionsWhileAnotherCardArrivesBesideIt)
{
    CardStageView *cards = stage();
    ASSERT_TRUE(cards);
    CardFolder other;
    writePhotos(other, 2);
    frozen->app->window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frozen->app->window, HangLimit::msecs));
    frozen->mounts->mount(other.root(), QStringLiteral("OTHER"));
    ASSERT_TRUE(frozen->planned(other.root()));
    frozen->pass(1);

    // The click on the row of the card first shown, through the window's queue in the order X delivers it.
    QWindow *window = frozen->app->window->windowHandle();
    ASSERT_TRUE(window);
    QWidget *rows = cards->list()->viewport();
    const QRect seenRow = rowOf(seen.root());
    ASSERT_FALSE(seenRow.isEmpty());
    const QPoint at = rows->mapTo(frozen->app->window, QPoint(seenRow.width() / 3, seenRow.center().y()));
    const QPoint global = frozen->app->window->mapToGlobal(at);
    QCoreApplication::postEvent(window, new QMouseEvent(QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton, {}));
    QCoreApplication::postEvent(window,
                                new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, {}));
    QCoreApplication::postEvent(window,
                                new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, {}));
    QCoreApplication::sendPostedEvents(window);
    ASSERT_EQ(frozen->cards().selectedCardID(), seen.root()) << "the click did not select the card";
    ASSERT_EQ(QApplication::focusWidget(), cards->list());

    frozen->mounts->mount(came.root(), QStringLiteral("CAME"));
    ASSERT_TRUE(waitUntil([&] { return !rowOf(came.root()).isEmpty(); }));
    ASSERT_EQ(frozen->cards().selectedCardID(), seen.root()) << "the card that came took the user's choice";
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
    QCoreApplication::sendPostedEvents(window);
    QMenu *opened = visibleMenu(*cards);
    ASSERT_TRUE(opened) << "Return right after the click opened nothing";
    chooseEject(*opened);
    ASSERT_TRUE(waitUntil([&] { return !frozen->ejector->ejected().isEmpty(); }));
    EXPECT_EQ(frozen->ejector->ejected(), QStringList{seen.root()});
}

INSTANTIATE_TEST_SUITE_P(Ways, SeenCardActions, ::testing::ValuesIn(actionsWays),
                         [](const ::testing::TestParamInfo<ActionsWay> &info) { return std::string(info.param.name); });
