// The assembled main window driven from the keyboard alone, as a user without a pointer (or with a screen reader)
// drives it: Tab to the cards, the arrows to select one, its actions menu opened and Eject chosen; a skipped short
// clip included; the offload started with Return; the format question answered (Cancel is the default).
#include "CardApp.h"

#include "app/cards/CardActions.h"
#include "app/media/MediaStageModel.h"
#include "engine/OffloadSession.h"
#include "orvel/MainWindowStages.h"
#include "support/SentencePrinters.h"
#include "ui/main/CardStageView.h"
#include "ui/main/ClipsListView.h"
#include "ui/main/ClipsStageView.h"
#include "ui/main/MediaStageGrid.h"
#include "ui/main/MainWindow.h"
#include "support/HangLimit.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Presses Tab until `wanted` has the focus; false if it never came round.
bool tabTo(const std::function<bool(const QWidget *)> &wanted, QWidget *window)
{
    for (int press = 0; press < 80; ++press) {
        QWidget *focus = QApplication::focusWidget();
        if (focus && wanted(focus))
            return true;
        QTest::keyClick(focus ? focus : window, Qt::Key_Tab);
    }
    return false;
}

QMenu *openedMenu()
{
    QMenu *menu = nullptr;
    if (!waitUntil([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr; }))
        return nullptr;
    return menu;
}

// Moves through an open menu with the arrow keys to the item that says `text` and presses Return on it.
bool choose(QMenu *menu, const QString &text)
{
    for (int press = 0; press < 12; ++press) {
        if (menu->activeAction() && menu->activeAction()->text() == text) {
            QTest::keyClick(menu, Qt::Key_Return);
            return true;
        }
        QTest::keyClick(menu, Qt::Key_Down);
    }
    return false;
}

// The card list of the application's window, made active as a user's window is; none when it never became active.
QListView *activeCardList(const CardApp &app)
{
    app.window->activateWindow();
    if (!QTest::qWaitForWindowActive(app.window, HangLimit::msecs))
        return nullptr;
    const auto *cards = app.window->findChild<CardStageView *>();
    return cards ? cards->list() : nullptr;
}

QStringList menuTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    return texts;
}

TEST(KeyboardRoad, SelectEjectIncludeOffloadAndDeclineTheFormatWithoutAPointer)
{
    QTemporaryDir destination;
    CardApp app([&](AppModel &model) {
        model.settings().setLastProject(QStringLiteral("Keys"));
        model.settings().setDestinationPath(destination.path());
    });
    ORVEL_REQUIRE_CARD_FOLDERS(app);
    CardFolder other;
    other.write(QStringLiteral("DCIM/100CANON/IMG_0100.JPG"), QByteArray(5000, 'q'));
    MainWindow *window = app.window;
    QListView *list = activeCardList(app);
    ASSERT_NE(list, nullptr);
    auto *cards = window->findChild<CardStageView *>();

    ASSERT_TRUE(app.insertCard());
    ASSERT_TRUE(app.mount(other, QStringLiteral("B002")));
    ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount() == 2; }));

    // Tab reaches the card list, and the arrows select each card in turn.
    ASSERT_TRUE(tabTo([&](const QWidget *focus) { return focus == list; }, window));
    EXPECT_EQ(list->accessibleName(), QStringLiteral("Cards"));
    for (const auto &[key, path] : {std::pair{Qt::Key_Down, other.root()}, std::pair{Qt::Key_Up, app.card.root()},
                                    std::pair{Qt::Key_Down, other.root()}}) {
        QTest::keyClick(list, key);
        EXPECT_TRUE(waitUntil([&, path = path] { return app.model->cardController().selectedCardID() == path; }))
            << "the arrows did not select " << path.toStdString();
    }
    ASSERT_TRUE(waitUntil([&] { return !app.model->cardController().isScanning(); }));

    // Its actions open from the keyboard (Return on the selected card, the menu key, Shift+F10), and Eject ejects it,
    // once the moment after the second card came has passed.
    ASSERT_TRUE(waitUntil([&] { return cards->actionsTakePresses(); }));
    for (const auto &[key, modifiers] : {std::pair{Qt::Key_Menu, Qt::NoModifier},
                                         std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
        QTest::keyClick(list, key, modifiers);
        QMenu *menu = openedMenu();
        ASSERT_NE(menu, nullptr) << "no actions menu for key " << key;
        EXPECT_TRUE(menuTexts(menu).contains(QStringLiteral("Eject Card")));
        QTest::keyClick(menu, Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
    }
    QTest::keyClick(list, Qt::Key_Return);
    QMenu *actions = openedMenu();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(choose(actions, QStringLiteral("Eject Card"))) << menuTexts(actions).join(u',').toStdString();
    ASSERT_TRUE(waitUntil([&] { return app.ejector->ejected() == QStringList{other.root()}; }));
    app.mounts->unmount(other.root());
    ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount() == 1; }));

    // The first card again, from the keyboard; its two one-second clips are skipped as too short.
    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_Up);
    ASSERT_TRUE(waitUntil(
        [&] {
            return app.model->cardController().selectedCardID() == app.card.root()
                && app.model->cardController().session() && !app.model->cardController().isScanning();
        }));
    const std::shared_ptr<OffloadSession> session = app.model->cardController().session();
    ASSERT_EQ(session->skippedShort().ids.size(), 2);

    // From the cards, Tab goes on to the media stage, then the destination, then the offload bar, never back.
    QWidget *stages[] = {cards, window->findChild<QWidget *>(QStringLiteral("mediaStage")),
                         window->findChild<QWidget *>(QStringLiteral("destinationStage")),
                         window->findChild<QWidget *>(QStringLiteral("offloadBar"))};
    const auto stageOf = [&](const QWidget *widget) {
        for (int i = 0; i < 4; ++i)
            if (stages[i] && stages[i]->isAncestorOf(widget))
                return i;
        return -1;
    };
    // The stages each Tab from the cards visits until the focus leaves them (or comes round to the cards again).
    const auto tabFromCards = [&] {
        QList<int> visited;
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window, HangLimit::msecs))
            return visited;
        list->setFocus(Qt::TabFocusReason);
        for (int press = 0; press < 60 && QApplication::focusWidget(); ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            const int stage = stageOf(QApplication::focusWidget());
            if (stage < 0 || QApplication::focusWidget() == list)
                break;
            visited << stage;
        }
        return visited;
    };
    const auto expectReadingOrder = [](const QList<int> &visited, const char *when) {
        QStringList names;
        for (int stage : visited)
            names << QString::number(stage);
        ASSERT_FALSE(visited.isEmpty()) << when;
        EXPECT_EQ(visited.constFirst(), 1) << when << ": Tab from the cards did not go to the media stage";
        EXPECT_TRUE(std::is_sorted(visited.cbegin(), visited.cend()))
            << when << ": Tab went back to an earlier stage: " << names.join(u' ').toStdString();
        EXPECT_TRUE(visited.contains(2) && visited.contains(3))
            << when << ": Tab skipped the destination or the offload bar: " << names.join(u' ').toStdString();
    };
    // The Offload button takes the focus once it can be pressed: a moment after the scan ended, with its plan known.
    ASSERT_TRUE(app.offloadReady(HangLimit::msecs));
    expectReadingOrder(tabFromCards(), "before the offload");

    // The list of skipped clips, picked from the "Show list" menu reached with Tab from the cards, and Return on the
    // first clip includes it.
    MediaStageModel &stage = app.stages->mediaStage();
    QToolButton *showList = nullptr;
    for (QToolButton *button : window->findChildren<QToolButton *>())
        if (button->accessibleName() == QStringLiteral("Show list"))
            showList = button;
    ASSERT_NE(showList, nullptr);
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(tabTo([&](const QWidget *focus) { return focus == showList; }, window));
    // The button's menu runs its own loop: it is answered from within.
    bool chosen = false;
    QTimer::singleShot(0, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
            chosen = choose(menu, MediaPlanTexts::title(stage.session().get(), ListScope::skipped));
    });
    QTest::keyClick(showList, Qt::Key_Space);
    ASSERT_TRUE(chosen);
    ASSERT_TRUE(waitUntil([&] { return stage.shownScope() == ListScope::skipped; }));
    auto *clips = window->findChild<ClipsListView *>();
    ASSERT_NE(clips, nullptr);
    // The offscreen platform leaves the window without an active focus once the menu has closed, so the focus is
    // put back here; Tab reaching the list from the cards is checked above.
    clips->setFocus(Qt::TabFocusReason);
    QTest::keyClick(clips, Qt::Key_Down);
    ASSERT_TRUE(clips->focusedID().has_value());
    QTest::keyClick(clips, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return session->skippedShort().ids.size() == 1; }))
        << "Return did not include the skipped clip";
    // The other one through its menu, opened with the menu key: "Include Anyway". The menu runs its own loop.
    QStringList offered;
    QTimer::singleShot(0, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            offered = menuTexts(menu);
            menu->close();
        }
    });
    QTest::keyClick(clips, Qt::Key_Down);
    QTest::keyClick(clips, Qt::Key_Menu);
    EXPECT_TRUE(offered.contains(QStringLiteral("Include Anyway"))) << offered.join(u',').toStdString();

    // Back to the files to copy; Return there is the window's: it starts the offload.
    stage.setScope(ListScope::toCopy);
    clips->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(app.offloadReady(HangLimit::msecs))
        << app.model->offloadController().offloadBlocker().value_or(QString()).toStdString();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, HangLimit::msecs));
    QTest::keyClick(clips, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return session->phase() != OffloadSession::Phase::ready; }))
        << "Return did not start the offload";
    ASSERT_NE(app.waitForCompletion(HangLimit::copyMsecs), nullptr) << "the offload started with Return did not finish";
    // The finished run's row is made after the window was assembled; Tab still reaches it in the bar's turn.
    expectReadingOrder(tabFromCards(), "after the offload");

    // The format question from the card's actions: Cancel is its default, so Return declines it. The card may be
    // erased once it is judged again after the run, which a busy machine finishes after the row has come; until then
    // the menu offers Format Card… disabled, and the arrows pass over it.
    ASSERT_TRUE(waitUntil([&] { return app.model->cardActions().canFormatSelectedCard(); }));
    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_Return);
    actions = openedMenu();
    ASSERT_NE(actions, nullptr);
    const QString format = QStringLiteral("Format Card\u2026");
    ASSERT_TRUE(choose(actions, format)) << menuTexts(actions).join(u',').toStdString();
    QMessageBox *question = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (question = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) != nullptr; }));
    ASSERT_NE(question->defaultButton(), nullptr);
    EXPECT_EQ(question->defaultButton()->text(), QStringLiteral("Cancel"));
    QTest::keyClick(question, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    EXPECT_EQ(app.model->cardActions().formatState().kind, FormatState::idle);
    EXPECT_TRUE(app.card.isValid() && QDir(app.card.root()).exists(QStringLiteral("DCIM")));
}

// Where the keyboard goes now: the open menu, else the widget with the focus.
QWidget *keyboardTarget()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    return QApplication::focusWidget();
}

// Keys pressed by accident on the selected card, offloaded (so "Format Card…" is its first item, and it can be
// chosen), neither eject nor erase it: Space does what a list's Space does (the card is already selected, so
// nothing), and the actions menu, opened from the keyboard, has no item highlighted for one more key to choose, nor
// does a held key choose one with its repeats; no question is asked. The same menu still ejects when the user goes to
// the item.
TEST(KeyboardRoad, NoAccidentalPairOfKeysOnTheSelectedCardEjectsOrErasesIt)
{
    QTemporaryDir destination;
    CardApp app(quietRunInto(destination.path(), QStringLiteral("Slips")));
    ORVEL_REQUIRE_CARD_FOLDERS(app);
    QListView *list = activeCardList(app);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(app.insertCard());
    ASSERT_TRUE(app.clickOffload(HangLimit::msecs))
        << app.model->offloadController().offloadBlocker().value_or(QString()).toStdString();
    ASSERT_NE(app.waitForCompletion(HangLimit::copyMsecs), nullptr) << "the offload did not finish";
    ASSERT_TRUE(waitUntil([&] { return app.model->cardActions().canFormatSelectedCard(); }))
        << "the offloaded card can't be formatted, so no key could erase it";
    ASSERT_EQ(activeCardList(app), list);
    QSignalSpy ejecting(&app.model->cardActions(), &CardActions::isEjectingChanged);
    list->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), list);

    struct Slip
    {
        const char *name;
        QList<std::pair<Qt::Key, int>> keys; // each key and how often it repeats, held
        bool opensTheMenu;
    };
    const Slip slips[] = {
        {"Space, Return", {{Qt::Key_Space, 0}, {Qt::Key_Return, 0}}, true},
        {"Space, Space", {{Qt::Key_Space, 0}, {Qt::Key_Space, 0}}, false},
        {"Return, Return", {{Qt::Key_Return, 0}, {Qt::Key_Return, 0}}, true},
        {"Return, Space", {{Qt::Key_Return, 0}, {Qt::Key_Space, 0}}, true},
        {"the menu key, Return", {{Qt::Key_Menu, 0}, {Qt::Key_Return, 0}}, true},
        {"Return held down", {{Qt::Key_Return, 8}}, true},
        {"Space held down", {{Qt::Key_Space, 8}}, false},
    };
    for (const Slip &slip : slips) {
        SCOPED_TRACE(slip.name);
        const std::shared_ptr<OffloadSession> session = app.model->cardController().session();
        for (const auto &[key, repeats] : slip.keys) {
            const bool wasOpen = QApplication::activePopupWidget() != nullptr;
            QTest::keyClick(keyboardTarget(), key);
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()); menu && !wasOpen) {
                EXPECT_EQ(menu->activeAction(), nullptr) << "the menu opened with an item highlighted";
            }
            for (int repeat = 0; repeat < repeats; ++repeat)
                QTest::simulateEvent(keyboardTarget(), true, key, Qt::NoModifier, QString(), true);
        }
        EXPECT_EQ(ejecting.count(), 0) << "the card was ejected";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a question was asked";
        EXPECT_EQ(app.model->cardActions().formatState().kind, FormatState::idle);
        EXPECT_TRUE(app.model->cardActions().canFormatSelectedCard()) << "the keys met no Format Card… to choose";
        EXPECT_EQ(app.model->cardController().session(), session) << "the selected card was scanned again";
        EXPECT_EQ(QApplication::activePopupWidget() != nullptr, slip.opensTheMenu);
        if (QWidget *popup = QApplication::activePopupWidget()) {
            QTest::keyClick(popup, Qt::Key_Escape);
            ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
        }
        ASSERT_EQ(QApplication::focusWidget(), list);
    }
    EXPECT_TRUE(app.card.isValid() && QDir(app.card.root()).exists(QStringLiteral("DCIM")));
    EXPECT_TRUE(app.ejector->ejected().isEmpty());

    // Chosen on purpose, the same menu ejects the card.
    QTest::keyClick(keyboardTarget(), Qt::Key_Return);
    QMenu *actions = openedMenu();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->activeAction(), nullptr);
    ASSERT_TRUE(choose(actions, QStringLiteral("Eject Card"))) << menuTexts(actions).join(u',').toStdString();
    EXPECT_TRUE(waitUntil([&] { return app.ejector->ejected() == QStringList{app.card.root()}; }));
}

// In the grid, as on the list's rows and the cards, the menu key and Shift+F10 open the context menu of the tile under
// the focus, and its "Include Anyway" is chosen with the arrows and Return.
TEST(KeyboardRoad, TheMenuKeyAndShiftF10OpenTheFocusedTilesMenuInTheGrid)
{
    CardApp app([](AppModel &model) {
        model.settings().setLastProject(QStringLiteral("Tiles"));
        model.settings().setMediaLayout(MediaLayout::grid);
    });
    ORVEL_REQUIRE_CARD_FOLDERS(app);
    ASSERT_TRUE(app.insertCard());
    const std::shared_ptr<OffloadSession> session = app.model->cardController().session();
    ASSERT_EQ(session->skippedShort().ids.size(), 2);
    MediaStageModel &stage = app.stages->mediaStage();
    stage.setScope(ListScope::skipped);
    auto *media = app.window->findChild<ClipsStageView *>(QStringLiteral("mediaStage"));
    ASSERT_NE(media, nullptr);
    MediaStageGrid *grid = media->grid();
    ASSERT_TRUE(waitUntil([&] { return grid->isVisible() && grid->tiles().size() == 2; }));
    app.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.window, HangLimit::msecs));
    grid->setFocus(Qt::TabFocusReason);
    QTest::keyClick(grid, Qt::Key_Right);
    ASSERT_TRUE(stage.listSelection().selection().focus.has_value());
    const QString focused = *stage.listSelection().selection().focus;

    for (const auto &[key, modifiers] : {std::pair{Qt::Key_Menu, Qt::NoModifier},
                                         std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
        // The menu runs its own loop: it is read and closed from within.
        QStringList offered;
        QPoint where;
        QTimer::singleShot(0, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                offered = menuTexts(menu);
                where = grid->viewport()->mapFromGlobal(menu->pos());
                menu->close();
            }
        });
        QTest::keyClick(grid, key, modifiers);
        EXPECT_TRUE(offered.contains(QStringLiteral("Include Anyway")))
            << "key " << key << " offered: " << offered.join(u',').toStdString();
        EXPECT_TRUE(grid->itemRect(focused).contains(where)) << "the menu did not open over the focused tile";
    }

    bool chosen = false;
    QTimer::singleShot(0, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
            chosen = choose(menu, QStringLiteral("Include Anyway"));
    });
    QTest::keyClick(grid, Qt::Key_Menu);
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(waitUntil([&] { return session->skippedShort().ids.size() == 1; }))
        << "Include Anyway from the keyboard did not include the clip";
    EXPECT_FALSE(session->skippedShort().ids.contains(focused));
}

// A screen reader includes a skipped short clip through the item's own action, "Include Anyway", as it finds it
// on the list's rows and on the grid's tiles: nothing is painted or clicked.
TEST(KeyboardRoad, AScreenReaderIncludesASkippedClipThroughItsActionInTheListAndTheGrid)
{
    CardApp app([](AppModel &model) { model.settings().setLastProject(QStringLiteral("Heard")); });
    ORVEL_REQUIRE_CARD_FOLDERS(app);
    ASSERT_TRUE(app.insertCard());
    const std::shared_ptr<OffloadSession> session = app.model->cardController().session();
    ASSERT_EQ(session->skippedShort().ids.size(), 2);
    MediaStageModel &stage = app.stages->mediaStage();
    stage.setScope(ListScope::skipped);
    auto *media = app.window->findChild<ClipsStageView *>(QStringLiteral("mediaStage"));
    ASSERT_NE(media, nullptr);

    // The item of the first skipped clip as an assistive technology reaches it: through the shown view's children.
    const auto includeFirst = [&](QWidget *view) -> QString {
        QAccessibleInterface *items = QAccessible::queryAccessibleInterface(view);
        if (!items || items->childCount() < 1)
            return QStringLiteral("no items");
        QAccessibleInterface *item = items->child(0);
        if (!item->text(QAccessible::Name).endsWith(u", skipped"))
            return QStringLiteral("not skipped: ") + item->text(QAccessible::Name);
        QAccessibleActionInterface *actions = item->actionInterface();
        if (!actions)
            return QStringLiteral("no actions");
        if (!actions->actionNames().contains(QStringLiteral("Include Anyway")))
            return QStringLiteral("offers ") + actions->actionNames().join(u',');
        actions->doAction(QStringLiteral("Include Anyway"));
        return {};
    };

    ASSERT_TRUE(waitUntil([&] { return media->list()->isVisible() && media->list()->model()->rowCount() == 2; }));
    EXPECT_EQ(includeFirst(media->list()), QString());
    EXPECT_TRUE(waitUntil([&] { return session->skippedShort().ids.size() == 1; }))
        << "the list's action did not include the clip";

    app.model->settings().setMediaLayout(MediaLayout::grid);
    ASSERT_TRUE(waitUntil([&] { return media->grid()->isVisible() && media->grid()->tiles().size() == 1; }));
    EXPECT_EQ(includeFirst(media->grid()), QString());
    EXPECT_TRUE(waitUntil([&] { return session->skippedShort().ids.isEmpty(); }))
        << "the grid's action did not include the clip";
}

} // namespace
