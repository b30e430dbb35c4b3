#include "app/ModelFixture.h"
#include "orvel/RunningApp.h"
#include "scanning/Ledger.h"
#include "support/SampleLedger.h"
#include "support/BenchmarkSetup.h"
#include "support/WidgetBenchmarks.h"
#include "orvel/MainWindowStages.h"
#include "stores/CameraStore.h"
#include "ui/main/CameraField.h"
#include "ui/main/MainWindow.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <unistd.h>

// How long the main thread leaves the user waiting while an offload runs: a card of 2 GiB is offloaded through the
// real model, window, copier and verifier, while a timer on the main thread asks to run every 5 ms. A gap between two
// of its runs is time the window could not answer a click or draw a frame. The application object times every event it
// delivers, so the slowest one names what held the loop. The card is a folder under /media (the watcher accepts cards
// only under the removable-media roots, so this program runs as root); its clips are random bytes with a duration
// reader that says one second, so that what is measured is the offload, not the decoder.
namespace {

constexpr qint64 cardBytes = qint64(2) << 30;
constexpr int clipCount = 16;
constexpr int probeMsecs = 5;

// Times each event it delivers from the loop (not the nested ones), keeping the slowest.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth > 0) {
            return QApplication::notify(receiver, event);
        }
        ++m_depth;
        QElapsedTimer clock;
        clock.start();
        QString what = QStringLiteral("event %1 to").arg(int(event->type()));
        for (const QObject *o = receiver; o; o = o->parent())
            what += QStringLiteral(" %1 \"%2\"").arg(QString::fromLatin1(o->metaObject()->className()), o->objectName());
        const bool handled = QApplication::notify(receiver, event);
        const double took = double(clock.nsecsElapsed()) / 1e6;
        --m_depth;
        if (m_recording && took > slowest) {
            slowest = took;
            slowestWhat = what;
        }
        return handled;
    }

    void record(bool on)
    {
        m_recording = on;
        if (on) {
            slowest = 0;
            slowestWhat.clear();
        }
    }

    double slowest = 0;
    QString slowestWhat;

private:
    int m_depth = 0;
    bool m_recording = false;
};

// The gaps between runs of a timer that asks to run every few milliseconds.
class StallProbe
{
public:
    StallProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(probeMsecs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const double now = double(m_clock.nsecsElapsed()) / 1e6;
            if (m_gaps.empty() || now - m_last > longest())
                m_longestEnded = now;
            m_gaps.push_back(now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    void stop() { m_timer.stop(); }

    double longest() const { return m_gaps.empty() ? 0 : *std::max_element(m_gaps.begin(), m_gaps.end()); }
    // When the longest gap ended, in seconds from the start.
    double longestEndedAt() const { return m_longestEnded / 1000; }
    double percentile(double p) const
    {
        if (m_gaps.empty())
            return 0;
        std::vector<double> sorted = m_gaps;
        std::sort(sorted.begin(), sorted.end());
        return sorted.at(std::min(sorted.size() - 1, size_t(p * double(sorted.size()))));
    }
    qint64 over(double msecs) const { return std::count_if(m_gaps.begin(), m_gaps.end(), [&](double g) { return g > msecs; }); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_last = 0;
    double m_longestEnded = 0;
    std::vector<double> m_gaps;
};

// Random clips, each one different, written once per run.
bool writeCard(const CardFolder &card)
{
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    QRandomGenerator random(20261214);
    for (int i = 0; i < clipCount; ++i) {
        QFile clip(card.root() + QStringLiteral("/PRIVATE/M4ROOT/CLIP/C%1.MP4").arg(i + 1, 4, 10, QLatin1Char('0')));
        QDir().mkpath(QFileInfo(clip).absolutePath());
        if (!clip.open(QIODevice::WriteOnly))
            return false;
        for (qint64 written = 0; written < cardBytes / clipCount; written += chunk.size()) {
            random.fillRange(reinterpret_cast<quint32 *>(chunk.data()), chunk.size() / 4);
            if (clip.write(chunk) != chunk.size())
                return false;
        }
    }
    return true;
}

} // namespace

// One offload of the 2 GiB card with a ledger of range(0) earlier entries. Counters: "longest_stall_ms" (the longest
// gap of the probe) and "longest_at_s" (when it ended, from the click), "p99_ms", "stalls_over_50ms", "MB_per_s" (the whole run, copy and verification), and on stderr
// the slowest event delivered.
static void BM_OffloadMainThreadStall(benchmark::State &state)
{
    auto *application = static_cast<TimedApplication *>(QCoreApplication::instance());
    if (::geteuid() != 0) {
        state.SkipWithError("cards are folders under /media, which needs root");
        return;
    }
    const int ledgerEntries = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        CardFolder card;
        QTemporaryDir destination(QStringLiteral("/var/tmp/orvel-bench-XXXXXX"));
        if (!card.isValid() || !destination.isValid() || !writeCard(card)) {
            state.SkipWithError("the card could not be written");
            return;
        }
        BenchmarkSetup bench(destination.path());
        RunningApp app(bench.setup(
            [&](AppModel::Parts &parts, const QString &folder) {
                const QString ledger = folder + QStringLiteral("/ledger.json");
                SampleLedger::write(ledger, ledgerEntries);
                parts.ledger = std::make_shared<Ledger>(ledger);
            },
            [](AppModel &model) { model.settings().setSkipShortClips(false); }));
        if (!QTest::qWaitForWindowExposed(app.window)) {
            state.SkipWithError("the window did not show");
            return;
        }
        bench.mount(card.root(), QStringLiteral("BENCH"));
        if (!QTest::qWaitFor(
                [&] {
                    return app.model->offloadController().offloadBlocker() == std::nullopt
                        && !app.model->cardController().isScanning();
                },
                60000)) {
            state.SkipWithError(qPrintable(
                app.model->offloadController().offloadBlocker().value_or(QStringLiteral("the scan never ended"))));
            return;
        }
        // The run is timed from the press, not from the moment the button waits for after the scan.
        if (!app.offloadReady(10000)) {
            state.SkipWithError("the Offload button never became ready");
            return;
        }
        StallProbe probe;
        QElapsedTimer run;
        state.ResumeTiming();

        probe.start();
        application->record(true);
        run.start();
        if (!app.clickOffload(10000)) {
            state.SkipWithError("the offload did not start");
            return;
        }
        const bool finished = app.waitForCompletion(600000) != nullptr;
        const double seconds = double(run.nsecsElapsed()) / 1e9;
        application->record(false);
        probe.stop();

        state.PauseTiming();
        if (!finished || app.model->cardController().session()->summary()->copied != clipCount) {
            state.SkipWithError("the offload did not copy every clip");
            return;
        }
        state.counters["longest_stall_ms"] = probe.longest();
        state.counters["longest_at_s"] = probe.longestEndedAt();
        state.counters["p99_ms"] = probe.percentile(0.99);
        state.counters["stalls_over_50ms"] = double(probe.over(50));
        state.counters["MB_per_s"] = double(cardBytes) / 1e6 / seconds;
        fprintf(stderr, "ledger %d: slowest event %.1f ms: %s\n", ledgerEntries, application->slowest,
                qPrintable(application->slowestWhat));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OffloadMainThreadStall)->Arg(0)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// A card of 10,000 small files, stills and clips, in the folders cameras write: 9,000 photos in nine DCIM folders and
// 1,000 clips. The bytes do not matter: what is measured is what the window does with that many files.
static bool writeLargeCard(CardFolder &card)
{
    const QByteArray bytes(64, 'x');
    for (int folder = 0; folder < 9; ++folder)
        for (int i = 1; i <= 1000; ++i)
            if (card.write(QStringLiteral("DCIM/%1MSDCF/DSC%2.JPG").arg(100 + folder).arg(folder * 1000 + i, 5, 10,
                                                                                                     QLatin1Char('0')),
                           bytes).isEmpty())
                return false;
    for (int i = 1; i <= 1000; ++i)
        if (card.write(QStringLiteral("PRIVATE/M4ROOT/CLIP/C%1.MP4").arg(i, 4, 10, QLatin1Char('0')), bytes).isEmpty())
            return false;
    return true;
}

// Lets the loop run for `msecs` as the application's own loop does: QTest::qWait sleeps between its turns, and its
// sleeps would show as gaps of the probe.
static void runLoop(int msecs)
{
    QEventLoop loop;
    QTimer::singleShot(msecs, &loop, &QEventLoop::quit);
    loop.exec();
}

// What the user does to a large card before the copy, each through the assembled window, with the probe running
// during the action and for a second after it, so that whatever work the action leaves behind is counted too.
// Counters per action (project typing, camera, quick dump, layout and back): "<action>_longest_ms" (the longest gap between
// two runs of the 5 ms timer, wall time) and "<action>_p99_ms", and "longest_ms" over all of them; on stderr the
// slowest event of each action.
static void BM_LargeCardEditingStall(benchmark::State &state)
{
    auto *application = static_cast<TimedApplication *>(QCoreApplication::instance());
    if (::geteuid() != 0) {
        state.SkipWithError("cards are folders under /media, which needs root");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        CardFolder card;
        QTemporaryDir destination(QStringLiteral("/var/tmp/orvel-bench-XXXXXX"));
        if (!card.isValid() || !destination.isValid() || !writeLargeCard(card)) {
            state.SkipWithError("the card could not be written");
            return;
        }
        BenchmarkSetup bench(destination.path());
        RunningApp app(bench.setup({}, [](AppModel &model) {
            model.settings().setSkipShortClips(false);
            model.settings().setFolderTemplate(QStringLiteral("{date}/{project}_{camera}"));
            model.cameras().add(QStringLiteral("Alpha"), QStringLiteral("A"));
            model.cameras().add(QStringLiteral("Bravo"), QStringLiteral("B"));
        }));
        app.window->resize(1400, 900);
        if (!QTest::qWaitForWindowExposed(app.window)) {
            state.SkipWithError("the window did not show");
            return;
        }
        bench.mount(card.root(), QStringLiteral("BENCH"));
        if (!QTest::qWaitFor(
                [&] { return app.model->cardController().session() && !app.model->cardController().isScanning(); },
                120000)) {
            state.SkipWithError("the scan never ended");
            return;
        }
        auto *project = app.window->findChild<QLineEdit *>(QStringLiteral("projectField"));
        auto *camera = app.window->findChild<CameraField *>(QStringLiteral("cameraField"));
        auto *quickDump = app.window->findChild<QAbstractButton *>(QStringLiteral("quickDump"));
        if (!project || !camera || !quickDump) {
            state.SkipWithError("the window lacks the project field, the camera field or the quick-dump switch");
            return;
        }
        QTest::qWait(2000); // the first plan, thumbnails and durations settle
        state.ResumeTiming();

        double longest = 0;
        const auto measure = [&](const char *name, const std::function<void()> &action) {
            StallProbe probe;
            probe.start();
            application->record(true);
            action();
            runLoop(1000);
            application->record(false);
            probe.stop();
            state.counters[std::string(name) + "_longest_ms"] = probe.longest();
            state.counters[std::string(name) + "_p99_ms"] = probe.percentile(0.99);
            longest = std::max(longest, probe.longest());
            fprintf(stderr, "%s: slowest event %.1f ms: %s\n", name, application->slowest,
                    qPrintable(application->slowestWhat));
        };
        measure("type", [&] {
            project->setFocus();
            project->end(false);
            for (const QChar key : QStringLiteral("Wedding_AB")) {
                QTest::keyClick(project, key.toLatin1());
                runLoop(100); // a quick typist
            }
        });
        measure("camera", [&] {
            camera->menu()->actions().at(1)->trigger();
        });
        measure("quickdump", [&] { quickDump->click(); });
        // The layout picker's own handler: the setting the stage follows. There and back.
        const auto switchLayout = [&] {
            const MediaLayout now = app.model->settings().mediaLayout();
            app.model->settings().setMediaLayout(now == MediaLayout::grid ? MediaLayout::list : MediaLayout::grid);
        };
        measure("layout", switchLayout);
        measure("layout_back", switchLayout);
        state.counters["longest_ms"] = longest;
        state.PauseTiming();
        app.model->settings().setQuickDump(false);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LargeCardEditingStall)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char **argv)
{
    return runWidgetBenchmarks<TimedApplication>(argc, argv);
}
