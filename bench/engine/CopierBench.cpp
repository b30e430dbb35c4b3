#include "engine/Copier.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

// A verified copy against the I/O floor: the same bytes copied with plain read and write, flushed, their pages
// dropped and read back, with no hashing, no rename and no folder flush. Both read the source from the device too,
// as an offload reads a card. The folder is the current one unless ORVEL_BENCH_DIR names another; it must be on a
// real disk (a memory file system has nothing to read back from).

namespace {

QString benchFolder()
{
    const QString chosen = qEnvironmentVariable("ORVEL_BENCH_DIR");
    return chosen.isEmpty() ? QDir::currentPath() : chosen;
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

void dropPages(const QString &path)
{
    const int fd = ::open(encoded(path).constData(), O_RDONLY);
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

void writeRandomFile(const QString &path, qint64 size, quint32 seed)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    QRandomGenerator random(seed);
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (qint64 left = size; left > 0; left -= chunk.size()) {
        random.fillRange(reinterpret_cast<quint32 *>(chunk.data()), chunk.size() / 4);
        file.write(chunk.constData(), std::min<qint64>(left, chunk.size()));
    }
}

// The sources of one benchmark: `count` files of `size` bytes, written once.
struct Sources
{
    std::unique_ptr<QTemporaryDir> folder;
    QStringList paths;

    Sources(int count, qint64 size)
        : folder(std::make_unique<QTemporaryDir>(benchFolder() + QStringLiteral("/orvel-bench-XXXXXX")))
    {
        QDir().mkpath(folder->filePath(QStringLiteral("card")));
        for (int i = 0; i < count; ++i) {
            paths << folder->filePath(QStringLiteral("card/C%1.MP4").arg(i, 4, 10, QLatin1Char('0')));
            writeRandomFile(paths.last(), size, quint32(i + 1));
        }
    }
    QString target(int i) const { return folder->filePath(QStringLiteral("out/C%1.MP4").arg(i, 4, 10, QLatin1Char('0'))); }
    void reset() const
    {
        QDir(folder->filePath(QStringLiteral("out"))).removeRecursively();
        QDir().mkpath(folder->filePath(QStringLiteral("out")));
        for (const QString &path : paths)
            dropPages(path);
        ::sync();
    }
};

bool plainCopyFlushAndReadBack(const QString &source, const QString &target)
{
    const qint64 chunk = Copier::chunkSize;
    const auto buffer = std::make_unique_for_overwrite<char[]>(size_t(chunk));
    const int in = ::open(encoded(source).constData(), O_RDONLY);
    const int out = ::open(encoded(target).constData(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    bool ok = in >= 0 && out >= 0;
    ::posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
    for (ssize_t n; ok && (n = ::read(in, buffer.get(), size_t(chunk))) > 0;)
        ok = ::write(out, buffer.get(), size_t(n)) == n;
    ok = ok && ::fsync(out) == 0;
    ::posix_fadvise(out, 0, 0, POSIX_FADV_DONTNEED);
    ::close(out);
    ::close(in);
    const int back = ::open(encoded(target).constData(), O_RDONLY);
    ::posix_fadvise(back, 0, 0, POSIX_FADV_SEQUENTIAL);
    while (ok && ::read(back, buffer.get(), size_t(chunk)) > 0) {
    }
    ::close(back);
    return ok;
}

template<typename CopyOne>
void run(benchmark::State &state, int count, qint64 size, CopyOne copyOne)
{
    const Sources sources(count, size);
    for (auto _ : state) {
        state.PauseTiming();
        sources.reset();
        state.ResumeTiming();
        for (int i = 0; i < count; ++i) {
            if (!copyOne(sources.paths[i], sources.target(i))) {
                state.SkipWithError("copy failed");
                return;
            }
        }
    }
    state.SetBytesProcessed(state.iterations() * count * size);
    rusage usage;
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["peakRssMiB"] = double(usage.ru_maxrss) / 1024.0;
}

bool verifiedCopy(const QString &source, const QString &target)
{
    return Copier::copyAndVerify(source, target).ok();
}

constexpr qint64 mib = 1024 * 1024;

void BM_Floor_OneGiB(benchmark::State &state) { run(state, 1, 1024 * mib, plainCopyFlushAndReadBack); }
void BM_CopyAndVerify_OneGiB(benchmark::State &state) { run(state, 1, 1024 * mib, verifiedCopy); }
void BM_Floor_2000x2MiB(benchmark::State &state) { run(state, 2000, 2 * mib, plainCopyFlushAndReadBack); }
void BM_CopyAndVerify_2000x2MiB(benchmark::State &state) { run(state, 2000, 2 * mib, verifiedCopy); }

} // namespace

// Shared machines make single runs noisy: each case is repeated, and the fastest run stands for what the code can
// do. Run with --benchmark_enable_random_interleaving=true so that floor and copy meet the same disturbances.
void configure(benchmark::internal::Benchmark *benchmark, int iterations)
{
    benchmark->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(iterations)
        ->Repetitions(5)
        ->ComputeStatistics("min",
                            [](const std::vector<double> &values) {
                                return *std::min_element(values.begin(), values.end());
                            })
        ->ReportAggregatesOnly(true);
}

BENCHMARK(BM_Floor_OneGiB)->Apply([](auto *b) { configure(b, 2); });
BENCHMARK(BM_CopyAndVerify_OneGiB)->Apply([](auto *b) { configure(b, 2); });
BENCHMARK(BM_Floor_2000x2MiB)->Apply([](auto *b) { configure(b, 1); });
BENCHMARK(BM_CopyAndVerify_2000x2MiB)->Apply([](auto *b) { configure(b, 1); });
