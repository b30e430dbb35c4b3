#include "app/AppMainWindowModel.h"

#include "ModelFixture.h"
#include "support/SentencePrinters.h"
#include "support/HangLimit.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Every signal of the window's model beside the facts it tells of: a signal that comes must bring a change of its
// facts since it last came, and at each check every fact must be as last told, so that nothing changed untold.
class Telling
{
public:
    explicit Telling(AppMainWindowModel &window) : m_window(window)
    {
        follow("cards", &MainWindowModel::cardsChanged, [&w = window] { return w.cards(); });
        // The capacities known: a card listed or gone is the cards' news.
        follow("capacities", &MainWindowModel::capacitiesChanged, [&w = window] {
            QList<std::pair<CardVolume, qint64>> capacities;
            for (const CardVolume &card : w.cards())
                if (const std::optional<qint64> bytes = w.capacity(card))
                    capacities.append({card, *bytes});
            return capacities;
        });
        follow("selection", &MainWindowModel::selectionChanged, [&w = window] {
            return std::tuple(w.selectedCard(), w.selectedCardID(), w.sessionCard());
        });
        follow("scanning", &MainWindowModel::scanningChanged, [&w = window] { return w.isScanning(); });
        follow("session", &MainWindowModel::sessionChanged, [&w = window] { return w.session(); });
        follow("busy", &MainWindowModel::busyChanged, [&w = window] { return w.isBusy(); });
        follow("destination", &MainWindowModel::hasDestinationChanged, [&w = window] { return w.hasDestination(); });
        follow("recent", &MainWindowModel::showingRecentChanged, [&w = window] { return w.showingRecent(); });
        follow("format", &MainWindowModel::formatChanged,
               [&w = window] { return std::tuple(w.formatState(), w.formatReadiness()); });
        follow("canFormat", &MainWindowModel::canFormatChanged, [&w = window] { return w.canFormatSelectedCard(); });
    }

    // Every fact is as last told.
    void check() const
    {
        for (const auto &told : m_checks)
            told();
    }

private:
    template<typename Read>
    void follow(const char *name, void (MainWindowModel::*signal)(), Read read)
    {
        auto last = std::make_shared<decltype(read())>(read());
        QObject::connect(&m_window, signal, [name, read, last] {
            auto now = read();
            EXPECT_FALSE(now == *last) << name << " was told without a change";
            *last = std::move(now);
        });
        m_checks.append([name, read, last] { EXPECT_TRUE(read() == *last) << name << " changed untold"; });
    }

    AppMainWindowModel &m_window;
    QList<std::function<void()>> m_checks;
};

} // namespace

// The window's view of a real model on card folders: what it reads follows the model, what it asks reaches it, and
// each of its signals comes only when what it tells of changed.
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
    AppMainWindowModel window(rig.windowSources());
    Telling telling(window);
    QSignalSpy selection(&window, &MainWindowModel::selectionChanged);
    QSignalSpy session(&window, &MainWindowModel::sessionChanged);
    QSignalSpy destination(&window, &MainWindowModel::hasDestinationChanged);
    QSignalSpy cards(&window, &MainWindowModel::cardsChanged);
    QSignalSpy recent(&window, &MainWindowModel::showingRecentChanged);
    QSignalSpy capacities(&window, &MainWindowModel::capacitiesChanged);
    ASSERT_TRUE(rig.waitForSession(first.root()));
    telling.check();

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
    telling.check();

    // A mount reaches the window; the window's request selects the other card again.
    cards.clear();
    rig.mounts->mount(second.root(), QStringLiteral("SECOND"));
    EXPECT_EQ(window.cards().size(), 2);
    EXPECT_GT(cards.count(), 0);
    ASSERT_TRUE(rig.waitForSession(second.root()));
    telling.check();
    window.select(window.cards().first());
    EXPECT_EQ(window.selectedCardID(), first.root());
    EXPECT_TRUE(window.isScanning());
    telling.check();
    ASSERT_TRUE(rig.waitForSession(first.root()));
    telling.check();

    // A card folder is not a mount point: its capacity, read in the background, stays unknown, and so nothing is
    // told of it.
    EXPECT_EQ(window.capacity(window.cards().first()), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return window.capacities().isRead(window.cards().first()); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.capacity(window.cards().first()), std::nullopt);
    EXPECT_EQ(capacities.count(), 0);

    window.setShowingRecent(true);
    EXPECT_TRUE(rig.model->historyController().showingRecent());
    EXPECT_TRUE(window.showingRecent());
    EXPECT_EQ(recent.count(), 1);
    telling.check();
}
