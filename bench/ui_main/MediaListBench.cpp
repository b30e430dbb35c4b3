// The media stage on a card of 10,000 stills: how long the list takes to be made (the session's selection, the
// preview plan, the list model's reset) and one full scroll through it, every page painted; and the thumbnails of a
// scroll from top to bottom: how long until the tiles on screen show their pictures once it stops, and how many
// decodes ran for tiles that were off screen when they started.

#include "app/FakeMediaHost.h"
#include "app/media/MediaStageModel.h"
#include "support/WidgetBenchmarks.h"
#include "ui/main/models/ClipsListModel.h"
#include "ui/main/ClipsListView.h"
#include "ui/main/ClipsRowDelegate.h"
#include "ui/main/ClipsStageView.h"
#include "ui/main/GridThumbnails.h"
#include "ui/main/MediaStageGrid.h"
#include "ui/main/MediaTilePainter.h"
#include "ui/main/thumbnails/ThumbnailGenerator.h"
#include "ui/main/thumbnails/ThumbnailKey.h"
#include "ui/main/thumbnails/ThumbnailProvider.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int cardSize = 10'000;

CardInventory largeCard(int offloaded)
{
    CardInventory inventory;
    for (int i = 0; i < cardSize; ++i) {
        const Clip still = TestCard::clip(u"DCIM/%1MSDCF/DSC%2.JPG"_s.arg(100 + i / 1000).arg(i, 5, 10, QChar(u'0')),
                                          8'000'000 + i, 1 + (i / 2000), i % 60);
        (i < offloaded ? inventory.offloaded : inventory.newClips).append(still);
    }
    return inventory;
}

// The parts of making the list that are not the stage's own: the session's selection and the preview plan.
void BM_SessionOnly(benchmark::State &state)
{
    FakeMediaHost host;
    const CardInventory inventory = largeCard(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(host.open(TestCard::card(), inventory));
}
BENCHMARK(BM_SessionOnly)->Unit(benchmark::kMillisecond);

void BM_PreviewPlanOnly(benchmark::State &state)
{
    FakeMediaHost host;
    host.open(TestCard::card(), largeCard(0));
    host.current->setProjectInput(u"Coastline"_s);
    for (auto _ : state)
        benchmark::DoNotOptimize(host.previewPlan(*host.current));
}
BENCHMARK(BM_PreviewPlanOnly)->Unit(benchmark::kMillisecond);

// A new session for the card until the list model holds its rows.
void BM_MakeList(benchmark::State &state)
{
    FakeMediaHost host;
    MediaStageModel model(host, host.planner);
    ClipsStageView view(model);
    host.appSettings.setMediaLayout(state.range(0) ? MediaLayout::grid : MediaLayout::list);
    const CardInventory inventory = largeCard(0);
    for (auto _ : state) {
        host.open(TestCard::card(), inventory, {}, u"Coastline"_s);
        model.flush();
        benchmark::DoNotOptimize(view.list()->model()->rowCount());
    }
    state.counters["rows"] = double(model.items().size());
    state.counters["plans"] = benchmark::Counter(double(host.planner.started()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MakeList)->Arg(0)->Arg(1)->ArgNames({"grid"})->Unit(benchmark::kMillisecond);

// One scroll from the top to the bottom of the list, a page at a time, each page painted (into an image, so that the
// figure is the list's own painting and not the offscreen platform's copies of the window).
void BM_ScrollAndPaint(benchmark::State &state)
{
    FakeMediaHost host;
    MediaStageModel model(host, host.planner);
    host.appSettings.setMediaLayout(state.range(0) ? MediaLayout::grid : MediaLayout::list);
    ClipsStageView view(model);
    view.resize(760, 900);
    host.open(TestCard::card(), largeCard(0));
    host.current->setProjectInput(u"Coastline"_s);
    model.flush();
    view.show();
    QCoreApplication::processEvents();
    ClipsListView &list = *view.list();
    QScrollBar &bar = *list.verticalScrollBar();
    QImage page(list.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    int pages = 0;
    for (auto _ : state) {
        pages = 0;
        bar.setValue(0);
        for (;;) {
            page.fill(Qt::transparent);
            list.viewport()->render(&page);
            ++pages;
            if (bar.value() >= bar.maximum())
                break;
            bar.setValue(bar.value() + bar.pageStep());
        }
    }
    state.counters["pages"] = pages;
    state.counters["ms/page"] = benchmark::Counter(double(pages), benchmark::Counter::kIsIterationInvariantRate |
                                                                      benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScrollAndPaint)->Arg(0)->Arg(1)->ArgNames({"grid"})->Unit(benchmark::kMillisecond);

// Selecting on a large list: a click, a Shift-click range over the whole card, an arrow key.
void BM_Select(benchmark::State &state)
{
    FakeMediaHost host;
    MediaStageModel model(host, host.planner);
    ClipsStageView view(model);
    host.open(TestCard::card(), largeCard(0));
    host.current->setProjectInput(u"Coastline"_s);
    model.flush();
    const QStringList order = model.order();
    const int plans = host.planner.started();
    for (auto _ : state) {
        model.listSelection().click(order.first(), ClipSelection::Modifier::none, 1);
        model.listSelection().click(order.last(), ClipSelection::Modifier::shift, 1);
        model.listSelection().move(1);
    }
    if (host.planner.started() != plans)
        state.SkipWithError("selecting made the plan again");
}
BENCHMARK(BM_Select)->Unit(benchmark::kMillisecond);

// The offloaded list of a card whose 10,000 files were all offloaded before: ordering and the ledger's records.
void BM_MakeOffloadedList(benchmark::State &state)
{
    FakeMediaHost host;
    MediaStageModel model(host, host.planner);
    ClipsStageView view(model);
    const CardInventory inventory = largeCard(cardSize);
    for (auto _ : state) {
        host.open(TestCard::card(), inventory);
        model.setScope(ListScope::offloaded);
        model.flush();
        benchmark::DoNotOptimize(view.list()->model()->rowCount());
    }
}
BENCHMARK(BM_MakeOffloadedList)->Unit(benchmark::kMillisecond);

// Pictures that take `decodeMsecs` each on threads of their own, as a card's stills do; a picture cancelled before its
// decode starts is never decoded, as with Orvel's decoders. Each decode notes whether its tile was on screen when it
// was handed to the threads (they start it at once: there are as many threads as the provider lets run).
class TimedGenerator final : public QObject, public ThumbnailGenerator
{
public:
    static constexpr int decodeMsecs = 6;
    std::function<bool(const QString &path)> onScreen;
    int decodes = 0;
    int offScreen = 0;

    TimedGenerator() { m_pool.setMaxThreadCount(ThumbnailProvider::openLimit); }
    ~TimedGenerator() override { m_pool.waitForDone(); }

    void generate(int requestID, const QString &path, int pixelSize, Done done) override
    {
        ++decodes;
        if (onScreen && !onScreen(path))
            ++offScreen;
        auto stopped = std::make_shared<std::atomic_bool>(false);
        m_stops.insert(requestID, stopped);
        m_pool.start([this, requestID, pixelSize, stopped, done = std::move(done)]() mutable {
            if (!stopped->load())
                std::this_thread::sleep_for(std::chrono::milliseconds(decodeMsecs));
            QImage image;
            if (!stopped->load()) {
                image = QImage(pixelSize, pixelSize * 2 / 3, QImage::Format_RGB32);
                image.fill(Qt::darkCyan);
            }
            QMetaObject::invokeMethod(
                this, [this, requestID, image, done = std::move(done)] {
                    m_stops.remove(requestID);
                    done(image);
                },
                Qt::QueuedConnection);
        });
    }
    void cancel(int requestID) override
    {
        if (const auto stop = m_stops.value(requestID))
            stop->store(true);
    }

private:
    QThreadPool m_pool;
    QHash<int, std::shared_ptr<std::atomic_bool>> m_stops;
};

// A user's scroll from the top of a 10,000-file card to its bottom, a third of a page per turn of the event loop,
// then the wait until every tile (or row) on screen shows its picture: the iteration's time is that wait.
void BM_ScrollToBottomPictures(benchmark::State &state)
{
    const bool grid = state.range(0) != 0;
    FakeMediaHost host;
    MediaStageModel model(host, host.planner);
    host.appSettings.setMediaLayout(grid ? MediaLayout::grid : MediaLayout::list);
    host.appSettings.setShowListThumbnails(true);
    int decodes = 0;
    int offScreen = 0;
    double scrollMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto owned = std::make_unique<TimedGenerator>();
        TimedGenerator &generator = *owned;
        ThumbnailProvider provider(std::move(owned));
        ClipsStageView view(model, &provider);
        view.resize(760, 900);
        ClipsListView &list = *view.list();
        GridThumbnails rows(provider, list.viewport());
        list.rowDelegate()->setPictures([&rows](const Clip &clip, const QSize &size, qreal scale) {
            return rows.picture(clip, size, scale);
        });
        host.open(TestCard::card(), largeCard(0));
        model.flush();
        view.show();
        QCoreApplication::processEvents();
        const QString root = TestCard::card().url + u'/';
        MediaStageGrid &tiles = *view.grid();
        const auto tileOnScreen = [&](const QString &relativePath) {
            const QList<MediaTileInfo> &all = tiles.tiles();
            for (int i = 0; i < all.size(); ++i) {
                if (all.at(i).clip.relativePath == relativePath)
                    return tiles.tileRect(i).intersects(QRectF(tiles.viewport()->rect()));
            }
            return false;
        };
        const auto rowOnScreen = [&](const QString &relativePath) {
            const int row = list.listModel()->rowOf(relativePath);
            return row >= 0 && list.visualRect(list.listModel()->index(row)).intersects(list.viewport()->rect());
        };
        generator.onScreen = [&](const QString &path) {
            const QString relative = path.mid(root.size());
            return grid ? tileOnScreen(relative) : rowOnScreen(relative);
        };
        // Every tile or row on screen shows a picture: the provider holds one for each.
        const qreal scale = grid ? tiles.viewport()->devicePixelRatioF() : list.viewport()->devicePixelRatioF();
        const auto allShown = [&] {
            if (grid) {
                const QList<MediaTileInfo> &all = tiles.tiles();
                for (int i = 0; i < all.size(); ++i) {
                    if (tiles.tileRect(i).intersects(QRectF(tiles.viewport()->rect()))
                        && provider.cachedImage(ThumbnailKey::of(all.at(i).clip, MediaTilePainter::thumbnailPoints,
                                                                 scale)).isNull())
                        return false;
                }
                return true;
            }
            return rows.pendingRequests() == 0 && provider.runningRequests() == 0;
        };
        QAbstractScrollArea &area = grid ? static_cast<QAbstractScrollArea &>(tiles) : list;
        QScrollBar &bar = *area.verticalScrollBar();
        QElapsedTimer clock;
        clock.start();
        for (int value = 0; value < bar.maximum(); value += area.viewport()->height() / 3) {
            bar.setValue(value);
            QCoreApplication::processEvents();
        }
        bar.setValue(bar.maximum());
        QCoreApplication::processEvents();
        scrollMs += double(clock.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
        while (!allShown())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        state.PauseTiming();
        decodes += generator.decodes;
        offScreen += generator.offScreen;
        view.hide();
        state.ResumeTiming();
    }
    state.counters["decodes"] = benchmark::Counter(double(decodes), benchmark::Counter::kAvgIterations);
    state.counters["off_screen_decodes"] = benchmark::Counter(double(offScreen), benchmark::Counter::kAvgIterations);
    state.counters["scroll_ms"] = benchmark::Counter(scrollMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ScrollToBottomPictures)->Arg(0)->Arg(1)->ArgNames({"grid"})->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks<QApplication>(argc, argv);
}
