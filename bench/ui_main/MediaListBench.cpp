// The media stage on a card of 10,000 stills: how long the list takes to be made (the session's selection, the
// preview plan, the list model's reset) and one full scroll through it, every page painted.

#include "app/FakeMediaHost.h"
#include "app/MediaStageModel.h"
#include "support/WidgetBenchmarks.h"
#include "ui/main/ClipsListView.h"
#include "ui/main/ClipsStageView.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>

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
    MediaStageModel model(host);
    ClipsStageView view(model);
    host.appSettings.setMediaLayout(state.range(0) ? MediaLayout::grid : MediaLayout::list);
    const CardInventory inventory = largeCard(0);
    for (auto _ : state) {
        host.open(TestCard::card(), inventory, {}, u"Coastline"_s);
        model.flush();
        benchmark::DoNotOptimize(view.list()->model()->rowCount());
    }
    state.counters["rows"] = double(model.items().size());
    state.counters["plans"] = benchmark::Counter(double(model.planComputations()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MakeList)->Arg(0)->Arg(1)->ArgNames({"grid"})->Unit(benchmark::kMillisecond);

// One scroll from the top to the bottom of the list, a page at a time, each page painted (into an image, so that the
// figure is the list's own painting and not the offscreen platform's copies of the window).
void BM_ScrollAndPaint(benchmark::State &state)
{
    FakeMediaHost host;
    MediaStageModel model(host);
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
    MediaStageModel model(host);
    ClipsStageView view(model);
    host.open(TestCard::card(), largeCard(0));
    host.current->setProjectInput(u"Coastline"_s);
    model.flush();
    const QStringList order = model.order();
    const int plans = model.planComputations();
    for (auto _ : state) {
        model.click(order.first(), ClipSelection::Modifier::none, 1);
        model.click(order.last(), ClipSelection::Modifier::shift, 1);
        model.move(1);
    }
    if (model.planComputations() != plans)
        state.SkipWithError("selecting made the plan again");
}
BENCHMARK(BM_Select)->Unit(benchmark::kMillisecond);

// The offloaded list of a card whose 10,000 files were all offloaded before: ordering and the ledger's records.
void BM_MakeOffloadedList(benchmark::State &state)
{
    FakeMediaHost host;
    MediaStageModel model(host);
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

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks<QApplication>(argc, argv);
}
