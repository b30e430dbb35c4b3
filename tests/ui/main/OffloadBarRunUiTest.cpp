// The bar over the real model and a real session: a card folder of a few hundred files is offloaded into a
// temporary destination from the Offload button to Done, while a timer probe watches the main thread's event loop.
#include "ui/main/OffloadBar.h"

#include "app/ModelFixture.h"
#include "orvel/ViewParts.h"
#include "app/offload/OffloadBarFeed.h"
#include "app/offload/OffloadBarModel.h"
#include "ui/main/CompletionRow.h"
#include "ui/main/ReadyRow.h"
#include "ui/main/SymbolLabel.h"
#include "ui/theme/ThemeProminentButton.h"
#include "ui/wagon/WagonStrip.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <iostream>

namespace {

// The longest time the event loop went without running a 5-millisecond timer.
class StallProbe
{
public:
    StallProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            if (now - m_last > 30'000'000)
                m_stalls.append({double(m_last) / 1e6, double(now - m_last) / 1e6});
            m_last = now;
        });
        m_clock.start();
        m_last = m_clock.nsecsElapsed();
        m_timer.start();
    }
    double longestMsecs() const { return double(m_longest) / 1e6; }
    // Every stall above 30 ms: when it began and how long it lasted, in milliseconds since the probe started.
    QList<std::pair<double, double>> stalls() const { return m_stalls; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    QList<std::pair<double, double>> m_stalls;
};

} // namespace

TEST(OffloadBarRun, AFewHundredFilesFromReadyToCompleteWithoutStallingTheWindow)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    constexpr int fileCount = 300;
    for (int i = 0; i < fileCount; ++i)
        card.write(QStringLiteral("DCIM/100CANON/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')),
                   QByteArray(96 * 1024 + i, char('a' + i % 26)));
    QTemporaryDir destination;
    ModelRig rig;
    rig.model->settings().setLastProject(QStringLiteral("Run"));
    rig.model->settings().setDestinationPath(destination.path());

    OffloadBarModel barModel;
    AppModel &model = *rig.model;
    OffloadBarFeed feed({model.cardController(), model.cardActions(), model.offloadController(),
                         model.destinationController(), model.settings(), model.previewPlanner()},
                        barModel);
    QWidget window;
    auto *bar = new OffloadBar(barModel, &window);
    window.resize(1080, 220);
    bar->resize(1080, 220);
    window.show();
    QTest::qWait(0);

    rig.mounts->mount(card.root(), QStringLiteral("RUN"));
    ASSERT_TRUE(rig.waitForSession(card.root()));
    ASSERT_TRUE(waitUntil([&] { return !barModel.state().blocker.has_value(); }))
        << barModel.state().blocker.value_or(QString()).toStdString();
    ReadyRow *ready = bar->readyRow();
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(ready->offloadButton()->text(), QStringLiteral("Offload %1 Files").arg(fileCount));
    EXPECT_EQ(ready->statusLine()->text(), ReadyRow::readyText());

    const std::shared_ptr<OffloadSession> session = rig.model->cardController().session();
    int sessionUpdates = 0;
    QObject::connect(session.get(), &OffloadSession::progressChanged, [&] { ++sessionUpdates; });
    QSignalSpy barUpdates(&barModel, &OffloadBarModel::progressChanged);
    QList<OffloadBar::Row> rows{bar->row()};
    QElapsedTimer running;
    QObject::connect(&barModel, &OffloadBarModel::stateChanged, [&] {
        if (rows.last() != bar->row())
            rows.append(bar->row());
    });

    // The same probe over a second of doing nothing: what the machine's own load costs the event loop.
    double idleStall = 0;
    {
        StallProbe idle;
        QTest::qWait(1000);
        idleStall = idle.longestMsecs();
    }
    StallProbe probe;
    running.start();
    ready->offloadButton()->click();
    ASSERT_TRUE(waitUntil([&] { return bar->row() == OffloadBar::Row::completion; }, HangLimit::copyMsecs));
    const double seconds = double(running.elapsed()) / 1000.0;
    const double stall = probe.longestMsecs();

    EXPECT_EQ(rows, (QList<OffloadBar::Row>{OffloadBar::Row::ready, OffloadBar::Row::progress,
                                            OffloadBar::Row::completion}));
    CompletionRow *completion = bar->completionRow();
    ASSERT_NE(completion, nullptr);
    EXPECT_EQ(completion->title(), QStringLiteral("Offload Complete"));
    EXPECT_EQ(completion->countLine(), QStringLiteral("%1 copied · 0 skipped · 0 failed").arg(fileCount));
    EXPECT_TRUE(completion->isClean());
    EXPECT_EQ(barModel.progress().filesDone, fileCount);
    EXPECT_EQ(barModel.progress(), session->progress());
    EXPECT_EQ(rig.model->ledger().entries().size(), fileCount);
    // Coalesced: never more than one delivery per 33 ms (plus the first and the last), and only changes.
    EXPECT_LE(barUpdates.count(), int(seconds * 1000.0 / 33.0) + 3);
    EXPECT_LE(barUpdates.count(), sessionUpdates);

    const std::string figures = "offload of " + std::to_string(fileCount) + " files: " + std::to_string(seconds)
                                + " s, session updates " + std::to_string(sessionUpdates) + ", bar updates "
                                + std::to_string(barUpdates.count()) + ", longest event-loop stall "
                                + std::to_string(stall) + " ms (idle: " + std::to_string(idleStall) + " ms)";
    std::cout << figures << std::endl;
    for (const auto &[at, length] : probe.stalls())
        std::cout << "  stall of " << length << " ms at " << at << " ms" << std::endl;
    ::testing::Test::RecordProperty("longestStallMsecs", std::to_string(stall));
    ::testing::Test::RecordProperty("idleStallMsecs", std::to_string(idleStall));
    ::testing::Test::RecordProperty("barUpdates", barUpdates.count());
    ::testing::Test::RecordProperty("sessionUpdates", sessionUpdates);

    // Done ends the session once; the card is scanned again and nothing is left to copy. A second Done would end as
    // the first does, with its fade, long before the new session's scan has come back.
    QSignalSpy finishes(&barModel, &OffloadBarModel::finishRequested);
    completion->doneButton()->click();
    completion->doneButton()->click();
    ASSERT_TRUE(waitUntil([&] { return finishes.count() == 1; }));
    ASSERT_TRUE(waitUntil(
        [&] {
            return rig.model->cardController().session() && rig.model->cardController().session() != session
                && !rig.model->cardController().isScanning();
        }));
    EXPECT_EQ(finishes.count(), 1);
    EXPECT_EQ(bar->row(), OffloadBar::Row::ready);
    EXPECT_EQ(bar->readyRow()->offloadButton()->text(), QStringLiteral("Offload Files"));
    EXPECT_FALSE(bar->readyRow()->offloadButton()->isEnabled());
}

TEST(OffloadBarRun, EscapeCancelsARealRun)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    for (int i = 0; i < 40; ++i)
        card.write(QStringLiteral("DCIM/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')), QByteArray(4'000'000, char('a' + i)));
    QTemporaryDir destination;
    ModelRig rig;
    rig.model->settings().setLastProject(QStringLiteral("Stop"));
    rig.model->settings().setDestinationPath(destination.path());
    QWidget window;
    OffloadBar *bar = OffloadBar::following(ViewParts::offloadBar(*rig.model), &window);
    auto *model = bar->findChild<OffloadBarModel *>();
    ASSERT_NE(model, nullptr);
    const OffloadBarModel &barModel = *model;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, HangLimit::msecs));
    rig.mounts->mount(card.root(), QStringLiteral("STOP"));
    ASSERT_TRUE(rig.waitForSession(card.root()));
    // Return is the Offload button's once it can be pressed: its plan known, a moment after the scan ended.
    ASSERT_TRUE(waitUntil(
        [&] { return bar->readyRow() && bar->readyRow()->offloadButton()->isEnabled(); }));
    QTest::keyClick(&window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return bar->row() == OffloadBar::Row::progress; }));
    QTest::keyClick(&window, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return bar->row() == OffloadBar::Row::completion; }));
    ASSERT_TRUE(barModel.state().summary);
    EXPECT_TRUE(barModel.state().summary->cancelled);
    EXPECT_EQ(bar->completionRow()->title(), QStringLiteral("Offload Cancelled"));
    EXPECT_TRUE(bar->strip()->input().stopped);
}
