#include "app/AppMainWindowModel.h"

#include "ModelFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

// The window's view of a real model on card folders: what it reads follows the model, what it asks reaches it.
TEST(AppMainWindowModel, FollowsTheCardsTheSessionAndTheDestination)
{
    CardFolder first;
    CardFolder second;
    ORVEL_REQUIRE_CARD_FOLDERS(first);
    first.write(QStringLiteral("DCIM/IMG_0001.JPG"), QByteArray(100, 'a'));
    first.write(QStringLiteral("DCIM/IMG_0002.JPG"), QByteArray(100, 'b'));
    first.write(QStringLiteral(".Trashes/old"), QByteArray(10, 'c'));
    second.write(QStringLiteral("DCIM/IMG_0003.JPG"), QByteArray(200, 'd'));
    ModelRig rig([&](AppModel::Parts &, ModelRig &r) { r.mounts->add(first.root(), QStringLiteral("FIRST")); });
    AppMainWindowModel window(*rig.model);
    QSignalSpy selection(&window, &MainWindowModel::selectionChanged);
    QSignalSpy session(&window, &MainWindowModel::sessionChanged);
    QSignalSpy destination(&window, &MainWindowModel::hasDestinationChanged);
    QSignalSpy cards(&window, &MainWindowModel::cardsChanged);
    QSignalSpy recent(&window, &MainWindowModel::showingRecentChanged);
    ASSERT_TRUE(rig.waitForSession(first.root()));

    ASSERT_EQ(window.cards().size(), 1);
    EXPECT_EQ(window.selectedCardID(), first.root());
    EXPECT_EQ(window.selectedCard()->name, QStringLiteral("FIRST"));
    ASSERT_TRUE(window.session());
    EXPECT_EQ(window.session()->newFiles, 2);
    EXPECT_EQ(window.session()->copied, std::nullopt); // nothing offloaded yet
    EXPECT_GE(window.session()->ignoredItems, 1);
    EXPECT_FALSE(window.isBusy());
    EXPECT_FALSE(window.canFormatSelectedCard());
    EXPECT_EQ(window.selectedCardHistoryCount(), 0);
    EXPECT_GT(selection.count(), 0);
    EXPECT_GT(session.count(), 0);
    // Only the facts that changed are told.
    EXPECT_EQ(destination.count(), 0);
    EXPECT_EQ(recent.count(), 0);

    EXPECT_FALSE(window.hasDestination());
    selection.clear();
    rig.model->settings().setDestinationPath(rig.path(QStringLiteral("dest")));
    EXPECT_TRUE(window.hasDestination());
    EXPECT_EQ(destination.count(), 1);
    EXPECT_EQ(selection.count(), 0);

    // A mount reaches the window; the window's request selects the other card again.
    cards.clear();
    rig.mounts->mount(second.root(), QStringLiteral("SECOND"));
    EXPECT_EQ(window.cards().size(), 2);
    EXPECT_GT(cards.count(), 0);
    ASSERT_TRUE(rig.waitForSession(second.root()));
    window.select(window.cards().first());
    EXPECT_EQ(window.selectedCardID(), first.root());
    EXPECT_TRUE(window.isScanning());
    ASSERT_TRUE(rig.waitForSession(first.root()));

    // A card folder is not a mount point: its capacity, read in the background, stays unknown.
    QSignalSpy read(&window, &MainWindowModel::capacitiesChanged);
    EXPECT_EQ(window.capacity(window.cards().first()), std::nullopt);
    ASSERT_TRUE(read.wait(5000));
    EXPECT_EQ(window.capacity(window.cards().first()), std::nullopt);

    window.setShowingRecent(true);
    EXPECT_TRUE(rig.model->historyController().showingRecent());
    EXPECT_TRUE(window.showingRecent());
    EXPECT_EQ(recent.count(), 1);
}
