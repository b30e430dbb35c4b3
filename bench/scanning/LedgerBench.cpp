#include "scanning/Ledger.h"
#include "scanning/LedgerFile.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

// The ledger is written whole by its own writer thread during an offload (at most once per two seconds) and read once
// at start-up; a photographer's ledger reaches 100,000 entries within a few years.
namespace {

LedgerEntry entryNumber(int i)
{
    const QString relative = QStringLiteral("DCIM/%1MSDCF/DSC%2.ARW").arg(100 + i / 999).arg(i % 99999, 5, 10, QLatin1Char('0'));
    const QString volume = QStringLiteral("4A1B-%1").arg(i / 2000, 4, 16, QLatin1Char('0'));
    return LedgerEntry{volume + u'|' + relative + QStringLiteral("|25165824|1741944413"),
                       QStringLiteral("Untitled"),
                       relative,
                       QStringLiteral("/home/photographer/Footage/2025-03-14_Wedding/ARW/2025-03-14_Wedding_%1.arw")
                           .arg(i, 6, 10, QLatin1Char('0')),
                       25165824,
                       QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08"),
                       QDateTime::fromSecsSinceEpoch(1741944413 + i, Qt::UTC)};
}

QList<LedgerEntry> entries(int count)
{
    QList<LedgerEntry> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(entryNumber(i));
    return list;
}

void writeLedger(const QString &path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the ledger");
    file.write(LedgerFile::encode(entries(count)));
}

} // namespace

// One save as the offload makes it, waited for: append one entry, encode everything, write atomically with fsync.
static void BM_LedgerSave(benchmark::State &state)
{
    QTemporaryDir folder(QStringLiteral("/var/tmp/orvel-bench-XXXXXX"));
    const QString path = folder.filePath(QStringLiteral("ledger.json"));
    writeLedger(path, int(state.range(0)));
    Ledger ledger(path);
    if (ledger.count() != state.range(0))
        state.SkipWithError("the ledger did not load");
    const LedgerEntry extra = entryNumber(-1);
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
    writeLedger(path, int(state.range(0)));
    Ledger ledger(path);
    const LedgerEntry extra = entryNumber(-1);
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
    const QList<LedgerEntry> list = entries(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(LedgerFile::encode(list));
}
BENCHMARK(BM_LedgerEncode)->Arg(100000)->Unit(benchmark::kMillisecond);

// Start-up: read, parse and check every entry.
static void BM_LedgerLoad(benchmark::State &state)
{
    QTemporaryDir folder(QStringLiteral("/var/tmp/orvel-bench-XXXXXX"));
    const QString path = folder.filePath(QStringLiteral("ledger.json"));
    writeLedger(path, int(state.range(0)));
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
    const QByteArray json = LedgerFile::encode(entries(int(state.range(0))));
    for (auto _ : state) {
        const std::optional<QList<LedgerEntry>> decoded = LedgerFile::decode(json);
        if (!decoded || decoded->size() != state.range(0))
            state.SkipWithError("the ledger did not decode");
    }
    state.counters["bytes"] = double(json.size());
}
BENCHMARK(BM_LedgerDecode)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
