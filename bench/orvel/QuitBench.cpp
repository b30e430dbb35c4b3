#include "app/ModelFixture.h"
#include "orvel/RunningApp.h"
#include "support/BenchmarkSetup.h"
#include "ui/main/MainWindow.h"
#include "platform/DeviceWork.h"
#include "stores/AppSettings.h"
#include "support/CardImage.h"
#include "volumes/VolumeWatcher.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

#include <unistd.h>

namespace {

// Lets the window idle for a second, then times the quit and the letting go of the application apart.
bool timeIdleQuit(benchmark::State &state, std::unique_ptr<RunningApp> &app)
{
    QEventLoop settle;
    QTimer::singleShot(1000, &settle, &QEventLoop::quit);
    settle.exec();
    state.ResumeTiming();

    QElapsedTimer clock;
    clock.start();
    const bool inTime = app->quit();
    state.counters["quit_ms"] = double(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    app.reset();
    state.counters["teardown_ms"] = double(clock.nsecsElapsed()) / 1e6;
    return inTime;
}

} // namespace

// How long quitting takes when nothing runs, with range(0) cards listed: each card a folder under /media (so this runs
// as root) with a few photos and clips, every one of them scanned once as it arrived and the last one selected. The
// quit is the application's own, as the end of its event loop runs it. Counters: "quit_ms" (that quit) and
// "teardown_ms" (the application object let go of after it).
static void BM_IdleQuit(benchmark::State &state)
{
    if (::geteuid() != 0) {
        state.SkipWithError("cards are folders under /media, which needs root");
        return;
    }
    const int cardCount = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<CardFolder>> cards;
        for (int c = 0; c < cardCount; ++c) {
            cards.push_back(std::make_unique<CardFolder>());
            for (int i = 1; i <= 4; ++i)
                cards.back()->write(QStringLiteral("DCIM/100CANON/IMG_%1.JPG").arg(c * 10 + i), QByteArray(4096 + i, 'p'));
            for (int i = 1; i <= 2; ++i)
                cards.back()->write(QStringLiteral("DCIM/100CANON/MVI_%1.MP4").arg(c * 10 + i), QByteArray(8192 + i, 'v'));
        }
        QTemporaryDir destination(QStringLiteral("/var/tmp/orvel-bench-XXXXXX"));
        BenchmarkSetup bench(destination.path(), false);
        auto app = std::make_unique<RunningApp>(
            bench.setup({}, [](AppModel &model) { model.settings().setAskToImport(false); }));
        if (!QTest::qWaitForWindowExposed(app->window)) {
            state.SkipWithError("the window did not show");
            return;
        }
        CardController &controller = app->model->cardController();
        for (int c = 0; c < cardCount; ++c) {
            const QString root = cards.at(c)->root();
            bench.mount(root, QStringLiteral("CARD%1").arg(c));
            if (!QTest::qWaitFor(
                    [&] {
                        return controller.session() && controller.session()->card().url == root
                            && !controller.isScanning();
                    },
                    60000)) {
                state.SkipWithError("a card was never scanned");
                return;
            }
        }
        // Whatever the arrivals left behind (thumbnails, durations, capacities) has ended: the quit is an idle one.
        if (!QTest::qWaitFor([] { return DeviceWork::runningJobs() == 0; }, 60000)) {
            state.SkipWithError("the work never ended");
            return;
        }
        const bool inTime = timeIdleQuit(state, app);
        if (!inTime)
            state.SkipWithError("the quit ran past its budget");
    }
}
BENCHMARK(BM_IdleQuit)->Arg(1)->Arg(13)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with real cards: range(0) exFAT card images mounted through UDisks2, each with a few photos and clips, as the
// application follows the system's mounts. Counters as above.
static void BM_IdleQuitRealCards(benchmark::State &state)
{
    static std::string why;
    why = CardImage::unavailableReason().toStdString();
    if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    const int cardCount = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<CardImage>> images;
        for (int c = 0; c < cardCount; ++c) {
            QString error;
            images.push_back(CardImage::create(16, QStringLiteral("QUIT%1").arg(c), &error));
            if (!images.back()) {
                why = error.toStdString();
                state.SkipWithError(why.c_str());
                return;
            }
            const QString root = images.back()->mountPoint();
            QDir().mkpath(root + QStringLiteral("/DCIM/100CANON"));
            for (int i = 1; i <= 6; ++i) {
                QFile file(root + QStringLiteral("/DCIM/100CANON/IMG_%1.JPG").arg(c * 10 + i));
                if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(4096 + i, 'p')) < 0) {
                    state.SkipWithError("a card could not be written");
                    return;
                }
            }
        }
        QTemporaryDir destination(QStringLiteral("/var/tmp/orvel-bench-XXXXXX"));
        RunningApp::Setup setup;
        setup.settings = [&](AppModel &model) {
            model.settings().setLastProject(QStringLiteral("Bench"));
            model.settings().setDestinationPath(destination.path());
        };
        auto app = std::make_unique<RunningApp>(setup);
        if (!QTest::qWaitForWindowExposed(app->window)) {
            state.SkipWithError("the window did not show");
            return;
        }
        CardController &controller = app->model->cardController();
        if (!QTest::qWaitFor([&] { return app->model->watcher().cards().size() == cardCount && controller.session()
                                              && !controller.isScanning(); },
                             120000)
            || !QTest::qWaitFor([] { return DeviceWork::runningJobs() == 0; }, 60000)) {
            state.SkipWithError("the cards were never listed and scanned");
            return;
        }
        const bool inTime = timeIdleQuit(state, app);
        state.PauseTiming();
        images.clear();
        state.ResumeTiming();
        if (!inTime)
            state.SkipWithError("the quit ran past its budget");
    }
}
BENCHMARK(BM_IdleQuitRealCards)->Arg(1)->Arg(13)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
