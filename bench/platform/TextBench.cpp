#include "platform/Text.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <algorithm>

// Sorting a card's worth of paths is on the scan path; code-point order must not cost much over plain compare.
static void BM_SortPathsByCodePoint(benchmark::State &state)
{
    QStringList paths;
    for (int i = 0; i < state.range(0); ++i)
        paths << QStringLiteral("DCIM/%1MSDCF/DSC%2.ARW").arg(100 + i % 50).arg((i * 7919) % 100000, 5, 10, QLatin1Char('0'));
    for (auto _ : state) {
        QStringList copy = paths;
        std::sort(copy.begin(), copy.end(), Text::lessByCodePoint);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_SortPathsByCodePoint)->Arg(20000);
