// Cameras give every card one label. A card an erase held still is given back where another card of its label had
// left room, at another mount point than its row had: in the window the application assembles it is the same row,
// selected as it was, under the resting pointer as it was, not a card that left and one that came. The theme's clock is
// the test's own, so an arrival's entrance would stand at its first frame where the test looks.
#include "CardApp.h"
#include "app/ModelFixture.h"
#include "app/cards/CardController.h"
#include "ui/main/CardListView.h"
#include "ui/main/CardStageView.h"
#include "ui/main/MainWindow.h"
#include "ui/main/models/CardListModel.h"
#include "ui/theme/FrameClock.h"
#include "ui/theme/ThemeEnvironment.h"
#include "volumes/VolumeWatcher.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <memory>

namespace {

// The folders at `a` and `b` trade places: each card's files are found where the card is mounted now.
bool swapFolders(const QString &a, const QString &b)
{
    const QString aside = a + QStringLiteral(".aside");
    return QDir().rename(a, aside) && QDir().rename(b, a) && QDir().rename(aside, b);
}

} // namespace

// Two other cards, then two cards of one label: the twin first mounted takes the label's own place, the second (the
// user's) the next one. The user clicks their card and leaves the pointer resting on it. Its erase holds it; the first
// twin leaves, and as the held card is given back, UDisks2 has mounted it at the place the first twin left, and the
// first twin at the held card's old place. The user's card keeps its row: it neither grows in nor glows as an arrival,
// its symbol does not bounce, it stays selected (drawn so, to the screen reader, to the keys) with nothing held or
// shown as removed where it was, stays under the pointer, and a click there acts on it at once. The first twin, back
// at the old place, is the arrival.
TEST(MovedCard, AGivenBackCardKeepsItsRowWhereAnotherOfItsLabelLeftAndCame)
{
    std::array<CardFolder, 2> others;
    CardFolder first;  // mounted at the label's own place
    CardFolder mine;   // the user's card, at the next place
    for (CardFolder *card : {&others[0], &others[1], &first, &mine})
        ORVEL_REQUIRE_CARD_FOLDERS(*card);
    for (CardFolder *card : {&others[0], &others[1], &first, &mine})
        writePhotos(*card, 2);
    QTemporaryDir destination;
    ModelMountSource *mounts = nullptr;
    ManualFrameClock *clock = nullptr;
    RunningApp::Setup setup;
    setup.parts = handMountedCards(mounts);
    setup.settings = quietRunInto(destination.path(), QStringLiteral("Twins"));
    // Rows enter, glow and bounce, as on a desktop that does not ask for reduced motion.
    setup.motion = true;
    setup.frameClock = frozenClock(clock);
    RunningApp app(setup);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window, HangLimit::msecs));
    // Tall enough for every card: the list does not scroll, so what a row leaves behind would be held space.
    app.window->resize(MainWindow::minimumWindowSize.width(), 1500);
    app.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.window, HangLimit::msecs));
    auto *stage = app.window->findChild<CardStageView *>(QStringLiteral("cardStage"));
    ASSERT_TRUE(stage);
    auto *list = static_cast<CardListView *>(stage->list());
    CardListModel &rows = *stage->rows();
    CardController &cards = app.model->cardController();
    const auto pass = [&](double seconds) {
        clock->advance(seconds);
        ThemeEnvironment::of(app.window)->ticker().tick();
        settleLayout();
    };
    const auto rowOf = [&](const QString &path) {
        for (int row = 0; row < rows.rowCount(); ++row)
            if (rows.row(row).card.url == path)
                return row;
        return -1;
    };
    const auto rectOf = [&](const QString &path) {
        const int row = rowOf(path);
        return row < 0 ? QRect() : list->visualRect(rows.index(row));
    };
    const auto settledOn = [&](const QString &path) {
        const std::shared_ptr<OffloadSession> &session = cards.session();
        return session && session->card().url == path && !cards.isScanning();
    };

    // Each twin's file system has its own UUID, which tells it wherever it is mounted.
    const QString label = QStringLiteral("TWIN");
    const QString firstID = QStringLiteral("1A2B-0001");
    const QString mineID = QStringLiteral("1A2B-0002");
    const QString own = first.root();  // the label's own place
    const QString next = mine.root();  // the place after it
    mounts->mount(others[0].root(), QStringLiteral("OTHER0"));
    mounts->mount(others[1].root(), QStringLiteral("OTHER1"));
    mounts->mount(own, label, firstID);
    mounts->mount(next, label, mineID);
    ASSERT_TRUE(waitUntil([&] { return rowOf(next) >= 0 && rowOf(own) >= 0; }));

    // The pointer comes to rest on the user's card, from elsewhere.
    QPoint pointer;
    const auto restOn = [&](const QString &path) {
        const QRect row = rectOf(path);
        pointer = QPoint(row.width() / 3, row.top() + 12);
        QTest::mouseMove(list->viewport(), pointer + QPoint(8, 8));
        QTest::mouseMove(list->viewport(), pointer);
    };
    restOn(next);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, pointer);
    ASSERT_EQ(cards.selectedCardID().value_or(QString()), next);
    ASSERT_TRUE(waitUntil([&] { return settledOn(next); }));
    pass(1);
    pass(1);
    ASSERT_EQ(QApplication::focusWidget(), list);
    ASSERT_EQ(list->currentIndex().row(), rowOf(next));

    // The erase holds the user's card still; the first twin leaves meanwhile, and its row goes.
    VolumeWatcher &watcher = app.model->watcher();
    watcher.hold(next);
    mounts->unmount(own);
    ASSERT_TRUE(waitUntil([&] { return rowOf(own) < 0; }));
    // The space the first twin's row left above the pointer is given back as it rests; it comes to rest on the
    // user's card again.
    for (int second = 0; second < 3; ++second)
        pass(1);
    ASSERT_EQ(list->held(), 0);
    restOn(next);
    for (int second = 0; second < 2; ++second)
        pass(1);
    const QRect before = rectOf(next);
    ASSERT_TRUE(before.contains(pointer));
    ASSERT_TRUE(stage->actionsTakePresses());

    // UDisks2 mounts the held card at the place the first twin left, and the first twin at the held card's old one.
    mounts->unmount(next);
    ASSERT_TRUE(swapFolders(own, next));
    mounts->mount(own, label, mineID);
    mounts->mount(next, label, firstID);

    // Every state of the rows the list is given from the hold's end on, as the list then draws it.
    QStringList seen;
    const auto look = [&] {
        for (int at = 0; at < rows.rowCount(); ++at) {
            const CardStage::Row &shown = rows.row(at);
            if (shown.isRemoved)
                seen << shown.card.url + QStringLiteral(" listed as removed");
            if (shown.card.uuid != mineID)
                continue;
            const CardRowDelegate::Look drawn = stage->look(shown.card.url);
            if (!shown.isSelected)
                seen << shown.card.url + QStringLiteral(" not selected");
            if (drawn.appear != 1 || drawn.glow != 0)
                seen << QStringLiteral("%1 entering (appear %2, glow %3)").arg(shown.card.url).arg(drawn.appear)
                            .arg(drawn.glow);
            if (drawn.symbolScale != 1)
                seen << shown.card.url + QStringLiteral(" bouncing");
            if (drawn.selection.value_or(0) != 1)
                seen << QStringLiteral("%1 drawn %2 selected").arg(shown.card.url).arg(drawn.selection.value_or(0));
        }
    };
    QList<QMetaObject::Connection> watching;
    watching << QObject::connect(&rows, &QAbstractItemModel::modelReset, stage, look);
    watching << QObject::connect(&rows, &QAbstractItemModel::layoutChanged, stage, look);
    watching << QObject::connect(&rows, &QAbstractItemModel::dataChanged, stage, look);

    const std::optional<CardVolume> back = watcher.letGo(next);
    for (const QMetaObject::Connection &connection : std::as_const(watching))
        QObject::disconnect(connection);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->url, own);
    ASSERT_TRUE(waitUntil([&] { return rowOf(next) >= 0; })) << "the first twin is not listed at its new place";
    settleLayout();
    look();
    seen.removeDuplicates();
    EXPECT_EQ(seen.join(u", ").toStdString(), "");

    EXPECT_EQ(cards.selectedCardID().value_or(QString()), own);
    EXPECT_EQ(rows.row(rowOf(own)).card.uuid, mineID);
    EXPECT_EQ(rows.row(rowOf(next)).card.uuid, firstID);
    // The first twin is the one that came: it enters.
    EXPECT_LT(stage->look(next).appear, 1) << "the first twin, back at the old place, did not enter";
    EXPECT_EQ(list->held(), 0) << "space held where nothing left";
    // Its height may change with what tells it apart from the other twin, listed again.
    EXPECT_EQ(rectOf(own).top(), before.top()) << "the user's card moved under the resting pointer";
    EXPECT_TRUE(rectOf(own).contains(pointer));
    EXPECT_EQ(list->currentIndex().row(), rowOf(own)) << "the keys' place left the user's card";
    EXPECT_TRUE(list->selectionModel()->isSelected(rows.index(rowOf(own)))) << "a screen reader hears another selection";
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_TRUE(stage->actionsTakePresses()) << "the user's card giving back held its actions from a press";

    // A click where the pointer rests acts on the user's card at once: selected, it is scanned again, where it is.
    QSignalSpy scans(&cards, &CardController::scanFinished);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, pointer);
    ASSERT_TRUE(waitUntil([&] { return !scans.isEmpty(); })) << "the click on the resting pointer's card did nothing";
    EXPECT_EQ(scans.first().at(0).toString(), own);
    EXPECT_EQ(cards.selectedCardID().value_or(QString()), own);
}
