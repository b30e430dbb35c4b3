#include "ui/wagon/WagonPaintCache.h"
#include "ui/wagon/WagonPainter.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <algorithm>

// One frame of the wagon strip as the offload bar shows it: 1,100 by 112 points, drawn at the given scale into a
// target like a window's backing store. The budget is 8 ms a frame at scale 2 on one core. The pictures and fixed
// layers are prepared before timing starts, as they are after the strip's first frame.
static void paintFrames(benchmark::State &state, WagonFrame frame)
{
    const double scale = double(state.range(0));
    constexpr double width = 1100;
    QImage target(int(width * scale), int(112 * scale), QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(scale);
    WagonPaintCache cache;
    {
        QPainter warm(&target);
        WagonPainter(frame, width).paint(warm, cache);
    }
    for (auto _ : state) {
        // Every frame is a new one: the scenery scrolls and the particles move.
        frame.distance += frame.speed * 330.0 / 60.0;
        frame.time += 1.0 / 60.0;
        QPainter p(&target);
        WagonPainter(frame, width).paint(p, cache);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

static double minimum(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

// Full speed: the foreground blurred through nine taps, dust and speed lines.
static void BM_WagonFrameCruising(benchmark::State &state)
{
    paintFrames(state, WagonFrame{0.5, 12345.0, 1.0, 0.0, 700000000.0, true});
}
// Braking by the cabin: five taps, the window cut into the pines, chimney smoke.
static void BM_WagonFrameBraking(benchmark::State &state)
{
    paintFrames(state, WagonFrame{0.95, 54321.0, 0.3, 0.0, 700000000.0, true});
}
// Arrived: the lit cabin with smoke and fireflies, the wagon standing, no blur.
static void BM_WagonFrameArrived(benchmark::State &state)
{
    paintFrames(state, WagonFrame{1.0, 60000.0, 0.0, 1.0, 700000000.0, true});
}

BENCHMARK(BM_WagonFrameCruising)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ComputeStatistics("min", minimum)->ReportAggregatesOnly();
BENCHMARK(BM_WagonFrameBraking)->Arg(2)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ComputeStatistics("min", minimum)->ReportAggregatesOnly();
BENCHMARK(BM_WagonFrameArrived)->Arg(2)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ComputeStatistics("min", minimum)->ReportAggregatesOnly();
