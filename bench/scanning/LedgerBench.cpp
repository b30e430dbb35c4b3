#include "support/SampleLedger.h"
#include "scanning/Ledger.h"
#include "scanning/LedgerReader.h"
#include "scanning/LedgerWriter.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

// The ledger is written whole by its own writer thread during an offload (at most once per two seconds) and read once
// at start-up; a photographer's ledger reaches 100,000 entries within a few years.

// One save as the offload makes it, waited for: append one entry, encode everything, write atomically with fsync.
static void BM_LedgerSave(benchmark::State &state)
{
    QTemporaryDir folder(QStringLiteral("/var/tmp/orvel-bench-XXXXXX"));
    const QString path = folder.filePath(QStringLiteral("ledger.json"));
    SampleLedger::write(path, int(state.range(0)));
    Ledger ledger(path);
    if (ledger.count() != state.range(0))
        state.SkipWithError("the ledger did not load");
    const LedgerEntry extra = SampleLedger::entry(-1);
    for (auto _ : state) {
        ledger.add(extra, false);
        if (!ledger.waitForSaved())
            state.SkipWithError("the save failed");
    }
    state.counters["bytes"] = double(QFile(path).size());
}
BENCHMARK(BM_LedgerSave)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a save costs whoever records a copy: the add that asks for it, while the writer encodes and writes earlier
// saves of the same 100,000 entries. Its worst case is the first add after the writer took its snapshot, which copies
// the list. "max_ms" is the slowest add seen.
static void BM_LedgerAddCallerCost(benchmark::State &state)
{
    QTemporaryDir folder(QStringLiteral("/var/tmp/orvel-bench-XXXXXX"));
    const QString path = folder.filePath(QStringLiteral("ledger.json"));
    SampleLedger::write(path, int(state.range(0)));
    Ledger ledger(path);
    const LedgerEntry extra = SampleLedger::entry(-1);
    double slowest = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ledger.add(extra, false);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        slowest = std::max(slowest, took.count());
        state.SetIterationTime(took.count() / 1000);
        // Later adds find the writer busy with the snapshot this one asked for, as small copies do.
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        state.ResumeTiming();
    }
    state.counters["max_ms"] = slowest;
}
BENCHMARK(BM_LedgerAddCallerCost)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);

static void BM_LedgerEncode(benchmark::State &state)
{
    const QList<LedgerEntry> list = SampleLedger::entries(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(LedgerWriter::encode(list));
}
BENCHMARK(BM_LedgerEncode)->Arg(100000)->Unit(benchmark::kMillisecond);

// Start-up: read, parse and check every entry.
static void BM_LedgerLoad(benchmark::State &state)
{
    QTemporaryDir folder(QStringLiteral("/var/tmp/orvel-bench-XXXXXX"));
    const QString path = folder.filePath(QStringLiteral("ledger.json"));
    SampleLedger::write(path, int(state.range(0)));
    for (auto _ : state) {
        Ledger ledger(path);
        if (ledger.count() != state.range(0))
            state.SkipWithError("the ledger did not load");
    }
}
BENCHMARK(BM_LedgerLoad)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The decoding part of start-up alone, from bytes in memory: reading the file and the ledger's own work excluded.
static void BM_LedgerDecode(benchmark::State &state)
{
    const QByteArray json = LedgerWriter::encode(SampleLedger::entries(int(state.range(0))));
    for (auto _ : state) {
        const Expected<QList<LedgerEntry>> decoded = LedgerReader::decode(json);
        if (!decoded || decoded->size() != state.range(0))
            state.SkipWithError("the ledger did not decode");
    }
    state.counters["bytes"] = double(json.size());
}
BENCHMARK(BM_LedgerDecode)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
