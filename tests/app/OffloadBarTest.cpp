#include "ModelFixture.h"
#include "app/offload/OffloadBarFeed.h"
#include "app/offload/OffloadBarState.h"
#include "app/offload/OffloadOutcome.h"
#include "app/offload/ProgressCoalescer.h"
#include "app/offload/ProgressFigures.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

OffloadProgress progressOf(qint64 filesDone, qint64 filesTotal, qint64 bytesDone, qint64 bytesTotal,
                           bool verifying = false)
{
    OffloadProgress p;
    p.filesDone = filesDone;
    p.filesTotal = filesTotal;
    p.bytesDone = bytesDone;
    p.bytesTotal = bytesTotal;
    p.isVerifying = verifying;
    p.currentFile = QStringLiteral("C0001.MP4");
    return p;
}

OffloadSummary summaryOf(qint64 copied, qint64 skipped, qint64 failed, bool cancelled, QStringList failures = {})
{
    return {copied, skipped, failed, cancelled, failures};
}

} // namespace

TEST(ProgressFigures, TheRowsFiguresForEachSnapshot)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    struct Case
    {
        OffloadProgress progress;
        std::optional<QDateTime> startedAt;
        int percent;
        QString fileCount;
        QString bytes;
        QString timeLeft;
    };
    const Case cases[] = {
        // Nothing to weigh yet.
        {progressOf(0, 0, 0, 0), now.addSecs(-30), 0, QStringLiteral("1 of 0"), QStringLiteral("Zero KB of Zero KB"),
         QStringLiteral("Estimating time…")},
        // Under two seconds, and no start at all.
        {progressOf(0, 10, 500'000, 3'000'000'000), now.addMSecs(-1900), 0, QStringLiteral("1 of 10"),
         QStringLiteral("500 KB of 3 GB"), QStringLiteral("Estimating time…")},
        {progressOf(2, 10, 1'200'000'000, 3'000'000'000), std::nullopt, 40, QStringLiteral("3 of 10"),
         QStringLiteral("1.2 GB of 3 GB"), QStringLiteral("Estimating time…")},
        // 1.2 GB in 160 s leaves 240 s: four minutes.
        {progressOf(2, 10, 1'200'000'000, 3'000'000'000), now.addSecs(-160), 40, QStringLiteral("3 of 10"),
         QStringLiteral("1.2 GB of 3 GB"), QStringLiteral("About 4 min left")},
        // 0.999 is 99, never rounded up to 100.
        {progressOf(9, 10, 999, 1000), now.addSecs(-10), 99, QStringLiteral("10 of 10"),
         QStringLiteral("999 bytes of 1 KB"), QStringLiteral("Less than a minute left")},
        // All bytes done: 100 % and almost done whatever the time; the file count never passes the total.
        {progressOf(10, 10, 5000, 5000), now, 100, QStringLiteral("10 of 10"), QStringLiteral("5 KB of 5 KB"),
         QStringLiteral("Almost done")},
        // Hours and minutes.
        {progressOf(0, 3, 1'000'000, 100'000'000), now.addSecs(-60), 1, QStringLiteral("1 of 3"),
         QStringLiteral("1 MB of 100 MB"), QStringLiteral("About 1 hr 39 min left")},
    };
    for (const Case &c : cases) {
        const ProgressFigures f = ProgressFigures::of(c.progress, c.startedAt, now);
        SCOPED_TRACE(c.bytes.toStdString());
        EXPECT_EQ(f.percent, c.percent);
        EXPECT_EQ(f.percentText(), QString::number(c.percent) + u'%');
        EXPECT_EQ(f.fileCount(), c.fileCount);
        EXPECT_EQ(f.bytes, c.bytes);
        EXPECT_EQ(f.timeLeft, c.timeLeft);
    }
    const ProgressFigures verifying = ProgressFigures::of(progressOf(2, 10, 1'200'000'000, 3'000'000'000, true),
                                                          now.addSecs(-160), now);
    EXPECT_EQ(verifying.stage(), QStringLiteral("Verifying"));
    EXPECT_EQ(ProgressFigures::of(progressOf(0, 1, 0, 1), now, now).stage(), QStringLiteral("Copying"));
    EXPECT_EQ(verifying.accessibleValue(),
              QStringLiteral("40 percent. File 3 of 10. 1.2 GB of 3 GB. About 4 min left"));
}

TEST(OffloadOutcome, TitlesSymbolsAndCountLines)
{
    struct Case
    {
        OffloadSummary summary;
        std::optional<QString> ejectError;
        bool cardRemoved;
        QString title;
        QString symbol;
        bool clean;
        QString subtitle;
    };
    const QString error = QStringLiteral("Couldn’t eject <b>CARD</b>: Device is busy");
    const Case cases[] = {
        {summaryOf(12, 3, 0, false), std::nullopt, false, QStringLiteral("Offload Complete"),
         QStringLiteral("checkmark.circle.fill"), true, QStringLiteral("12 copied · 3 skipped · 0 failed")},
        {summaryOf(4, 0, 1, true, {QStringLiteral("a.mov: gone")}), std::nullopt, false,
         QStringLiteral("Offload Cancelled"), QStringLiteral("xmark.octagon.fill"), false,
         QStringLiteral("4 copied · 0 skipped · 1 failed")},
        {summaryOf(4, 0, 2, false), std::nullopt, false, QStringLiteral("Finished with Problems"),
         QStringLiteral("exclamationmark.triangle.fill"), false, QStringLiteral("4 copied · 0 skipped · 2 failed")},
        // Nothing copied, nothing failed: complete, but nothing to celebrate.
        {summaryOf(0, 5, 0, false), std::nullopt, false, QStringLiteral("Offload Complete"),
         QStringLiteral("checkmark.circle.fill"), false, QStringLiteral("0 copied · 5 skipped · 0 failed")},
        {summaryOf(1250, 0, 0, false), std::nullopt, true, QStringLiteral("Offload Complete"),
         QStringLiteral("checkmark.circle.fill"), true,
         QStringLiteral("1250 copied · 0 skipped · 0 failed — card ejected, safe to remove")},
        // The eject error wins over the ejected note, and stays as it was written.
        {summaryOf(2, 0, 0, false), error, true, QStringLiteral("Offload Complete"),
         QStringLiteral("checkmark.circle.fill"), true, QStringLiteral("2 copied · 0 skipped · 0 failed — ") + error},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.subtitle.toStdString());
        const OffloadOutcome::Ending ending = OffloadOutcome::ending(c.summary);
        EXPECT_EQ(OffloadOutcome::title(ending), c.title);
        EXPECT_EQ(OffloadOutcome::symbol(ending), c.symbol);
        EXPECT_EQ(OffloadOutcome::isClean(c.summary), c.clean);
        EXPECT_EQ(OffloadOutcome::subtitle(c.summary, c.ejectError, c.cardRemoved), c.subtitle);
    }
}

TEST(OffloadBarState, ReadyTitlesAndTheWagonStripsInputs)
{
    OffloadBarState state;
    EXPECT_EQ(state.readyTitle(), QStringLiteral("Offload Files"));
    state.hasSession = true;
    for (const auto &[count, title] : {std::pair<qint64, const char *>{0, "Offload Files"}, {1, "Offload 1 File"},
                                       {2, "Offload 2 Files"}, {1250, "Offload 1250 Files"}}) {
        state.newClipCount = count;
        EXPECT_EQ(state.readyTitle(), QString::fromUtf8(title));
    }

    struct Case
    {
        OffloadSession::Phase phase;
        std::optional<OffloadSummary> summary;
        OffloadProgress progress;
        double strip;
        bool arrived;
        bool stopped;
    };
    using Phase = OffloadSession::Phase;
    const Case cases[] = {
        {Phase::running, std::nullopt, progressOf(0, 0, 0, 0), 0.0, false, false},
        {Phase::running, std::nullopt, progressOf(1, 4, 250, 1000), 0.25, false, false},
        // A clean finish arrives all the way even when the bytes fell short.
        {Phase::finished, summaryOf(3, 0, 0, false), progressOf(3, 4, 700, 1000), 1.0, true, false},
        {Phase::finished, summaryOf(3, 0, 0, true), progressOf(3, 4, 700, 1000), 0.7, false, true},
        {Phase::finished, summaryOf(3, 0, 1, false), progressOf(4, 4, 1000, 1000), 1.0, false, true},
        {Phase::finished, summaryOf(0, 0, 0, false), progressOf(0, 0, 0, 0), 0.0, false, true},
        {Phase::finished, std::nullopt, progressOf(1, 4, 2000, 1000), 1.0, false, true},
    };
    for (const Case &c : cases) {
        state.phase = c.phase;
        state.summary = c.summary;
        EXPECT_DOUBLE_EQ(state.stripProgress(c.progress), c.strip);
        EXPECT_EQ(state.arrived(), c.arrived);
        EXPECT_EQ(state.stripStopped(), c.stopped);
    }
}

TEST(ProgressCoalescer, HandsOnTheLatestSnapshotAtMostOncePerIntervalAndNothingUnchanged)
{
    ProgressCoalescer coalescer;
    // Far longer than the flood below takes even on a loaded machine: the whole flood falls within one interval.
    constexpr std::chrono::milliseconds interval(1000);
    coalescer.setInterval(interval);
    QList<OffloadProgress> seen;
    QElapsedTimer sinceFirst;
    qint64 secondAt = -1;
    QObject::connect(&coalescer, &ProgressCoalescer::progress, [&](const OffloadProgress &p) {
        seen.append(p);
        if (seen.size() == 2)
            secondAt = sinceFirst.elapsed();
    });

    // The first change goes out at once.
    sinceFirst.start();
    coalescer.push(progressOf(0, 100, 1, 100'000));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.last().bytesDone, 1);

    // A flood within one interval: held back, then only the latest, no sooner than the interval after the first.
    for (qint64 i = 2; i <= 5000; ++i)
        coalescer.push(progressOf(i / 50, 100, i, 100'000));
    EXPECT_EQ(seen.size(), 1);
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen.last().bytesDone, 5000);
    // The timer may fire a little early (a coarse timer's 5 %), never a whole tenth.
    EXPECT_GE(secondAt, interval.count() * 9 / 10);

    // The same snapshot again is not news, even when what is held back is handed on.
    const qsizetype before = seen.size();
    coalescer.push(seen.last());
    coalescer.flush();
    EXPECT_EQ(seen.size(), before);

    // A flush hands on what is held back at once: the latest only.
    coalescer.push(progressOf(99, 100, 99'000, 100'000));
    coalescer.push(progressOf(100, 100, 100'000, 100'000));
    coalescer.flush();
    EXPECT_EQ(seen.size(), before + 1);
    EXPECT_EQ(seen.last().bytesDone, 100'000);
    EXPECT_EQ(coalescer.delivered(), seen.last());
}

TEST(ProgressCoalescer, PacesASteadyStreamToAboutThirtyASecond)
{
    ProgressCoalescer coalescer;
    int delivered = 0;
    QObject::connect(&coalescer, &ProgressCoalescer::progress, [&] { ++delivered; });
    QElapsedTimer clock;
    clock.start();
    qint64 bytes = 0;
    // A copy reporting every millisecond or so for a third of a second, and on until a few snapshots went out: a
    // loaded machine turns the loop less often, never the stream's snapshots into silence.
    while (clock.elapsed() < 330 || delivered < 4) {
        ASSERT_LT(clock.elapsed(), 30000) << "a steady stream was held back: " << delivered << " delivered";
        coalescer.push(progressOf(0, 1, ++bytes, 1'000'000));
        QTest::qWait(1);
    }
    coalescer.flush();
    const double seconds = double(clock.elapsed()) / 1000.0;
    EXPECT_LE(delivered, int(seconds * 1000.0 / 33.0) + 2) << delivered << " in " << seconds << " s";
    EXPECT_EQ(coalescer.delivered().bytesDone, bytes);
}

TEST(OffloadBarFeed, TheCommonFolderOfTheCopiesElseTheDestination)
{
    const std::optional<QString> destination = QStringLiteral("/dest");
    EXPECT_EQ(OffloadBarFeed::commonFolder({}, destination), destination);
    EXPECT_EQ(OffloadBarFeed::commonFolder({QStringLiteral("/dest/A/MP4/a.mp4")}, destination),
              QStringLiteral("/dest/A/MP4"));
    EXPECT_EQ(OffloadBarFeed::commonFolder({QStringLiteral("/dest/A/MP4/a.mp4"), QStringLiteral("/dest/A/JPG/b.jpg")},
                                           destination),
              QStringLiteral("/dest/A"));
    EXPECT_EQ(OffloadBarFeed::commonFolder({QStringLiteral("/one/a.mp4"), QStringLiteral("/two/b.jpg")}, destination),
              destination);
}

TEST(OffloadBarFeed, NothingToStartBeforeThePlanAndAStartOnlyOfTheSessionPressedFor)
{
    CardFolder first;
    CardFolder second;
    ORVEL_REQUIRE_CARD_FOLDERS(first);
    for (int i = 0; i < 3; ++i) {
        first.write(QStringLiteral("DCIM/IMG_%1.JPG").arg(i), QByteArray(3000 + i, 'f'));
        second.write(QStringLiteral("DCIM/IMG_%1.JPG").arg(i), QByteArray(4000 + i, 's'));
    }
    QTemporaryDir destination;
    ModelRig rig;
    AppModel &model = *rig.model;
    model.settings().setLastProject(QStringLiteral("Pressed"));
    model.settings().setDestinationPath(destination.path());
    OffloadBarModel bar;
    OffloadBarFeed feed({model.cardController(), model.cardActions(), model.offloadController(),
                         model.destinationController(), model.settings(), model.previewPlanner()},
                        bar);

    // The destination is read before the card comes, so nothing but the plan can stand in the way as its scan ends.
    ASSERT_TRUE(waitUntil([&] { return model.destinationController().facts().has_value(); }));
    // As the scan's session comes, its plan is still to be made.
    std::optional<OffloadBarState> atSession;
    QObject::connect(&model.cardController(), &CardController::sessionChanged, &bar, [&] {
        if (model.cardController().session() && !atSession)
            atSession = bar.state();
    });
    const quint64 before = bar.state().unpromptedChanges;
    rig.mounts->mount(first.root(), QStringLiteral("ONE"));
    ASSERT_TRUE(rig.waitForSession(first.root()));
    ASSERT_TRUE(atSession);
    ASSERT_FALSE(atSession->blocker) << atSession->blocker->toStdString();
    EXPECT_TRUE(atSession->planPending);
    EXPECT_GT(atSession->unpromptedChanges, before);
    ASSERT_TRUE(waitUntil([&] { return !bar.state().blocker && !bar.state().planPending; }))
        << bar.state().blocker.value_or(QString()).toStdString();
    const QUuid firstSession = bar.state().sessionID;
    const quint64 shownFirst = bar.state().unpromptedChanges;

    // Another card arrives and takes the selection: a press made for the first card's session starts nothing.
    rig.mounts->mount(second.root(), QStringLiteral("TWO"));
    ASSERT_TRUE(rig.waitForSession(second.root()));
    EXPECT_GT(bar.state().unpromptedChanges, shownFirst);
    ASSERT_TRUE(waitUntil([&] { return !bar.state().blocker && !bar.state().planPending; }));
    bar.start(firstSession);
    EXPECT_FALSE(model.offloadController().isStarting());

    QSignalSpy ended(&model.offloadController(), &OffloadController::offloadEnded);
    bar.start(bar.state().sessionID);
    EXPECT_TRUE(model.offloadController().isStarting());
    ASSERT_TRUE(ended.wait(HangLimit::msecs));
    EXPECT_EQ(model.cardController().session()->card().url, second.root());
}
