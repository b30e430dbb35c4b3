#include "engine/BufferPool.h"
#include "engine/Copier.h"
#include "engine/Offloader.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

// The verified offload against the I/O floor: the same bytes copied with plain read and write, flushed, their pages
// dropped and read back, with no hashing, no rename and no folder flush. Both read the sources from the device too,
// as an offload reads a card, and both write where the offload writes. The offload is the real one (Offloader::run
// over a plan), so its pipeline and its batched folder flushes count. Each case runs several rounds, the floor and the
// offload taking turns to go first so that both meet the same disturbances of a shared machine, each of them on
// sources filled with new bytes; it reports the offload's speed as a ratio to the floor of the same round (floor time
// / offload time, 1 = as fast as the floor): the lowest and the median over the rounds, with the process's peak memory
// while offloading. The folder is the current one unless ORVEL_BENCH_DIR names
// another; it must be on a real disk (a memory file system has nothing to read back from). ORVEL_BENCH_ROUNDS
// changes the number of rounds.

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
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        qFatal("cannot write %s", qPrintable(path));
    QRandomGenerator random(seed);
    // Mapped, so that it does not stay behind in the allocator and count in the offload's peak.
    const qint64 chunk = 1 << 20;
    BufferPool pool(1, chunk);
    char *const buffer = pool.acquire();
    for (qint64 left = size; left > 0; left -= chunk) {
        random.fillRange(reinterpret_cast<quint32 *>(buffer), chunk / 4);
        file.write(buffer, std::min(left, chunk));
    }
    pool.release(buffer);
}

// The sources of one case, `count` files of `size` bytes, and the offload job that copies them.
struct Sources
{
    std::unique_ptr<QTemporaryDir> folder;
    OffloadJob job;

    Sources(int count, qint64 size)
        : folder(std::make_unique<QTemporaryDir>(benchFolder() + QStringLiteral("/orvel-bench-XXXXXX")))
    {
        QDir().mkpath(folder->filePath(QStringLiteral("card/DCIM")));
        job.card = CardVolume{folder->filePath(QStringLiteral("card")), QStringLiteral("BENCH"), QStringLiteral("B-1")};
        job.destination = folder->filePath(QStringLiteral("out"));
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("C%1.MP4").arg(i, 4, 10, QLatin1Char('0'));
            PlannedFile file;
            file.clip.relativePath = QStringLiteral("DCIM/") + name;
            file.clip.url = folder->filePath(QStringLiteral("card/") + file.clip.relativePath);
            file.clip.size = size;
            file.folder = QStringLiteral("Day/MP4");
            file.fileName = name;
            job.plan.append(file);
        }
    }
    // New bytes for every measurement: a virtual disk may make rewriting the very bytes a block held before nearly
    // free, which flatters whichever copy happens to land where the previous one did.
    void refill(quint32 seed) const
    {
        for (qsizetype i = 0; i < job.plan.size(); ++i)
            writeRandomFile(job.plan[i].clip.url, job.plan[i].clip.size, seed * 100003u + quint32(i));
    }
    // The floor writes where the offload does, so that both meet the same file system (and, on a virtual disk, the
    // same host blocks) in the same state.
    QString floorTarget(int i) const { return job.destination + u'/' + job.plan[i].relativePath(); }
    // Fresh sources, nothing copied, nothing of the sources cached, nothing waiting to be written.
    void reset(bool forTheFloor, quint32 seed) const
    {
        QDir(job.destination).removeRecursively();
        refill(seed);
        QDir().mkpath(forTheFloor ? job.destination + u'/' + job.plan[0].folder : job.destination);
        for (const PlannedFile &file : job.plan)
            dropPages(file.clip.url);
        ::sync();
    }
};

bool plainCopyFlushAndReadBack(const QString &source, const QString &target)
{
    // Mapped and unmapped with the pool, so that it does not stay in the allocator and count in the offload's peak.
    const qint64 chunk = Copier::chunkSize;
    BufferPool pool(1, chunk);
    char *const buffer = pool.acquire();
    const int in = ::open(encoded(source).constData(), O_RDONLY);
    const int out = ::open(encoded(target).constData(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    bool ok = in >= 0 && out >= 0;
    ::posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
    for (ssize_t n; ok && (n = ::read(in, buffer, size_t(chunk))) > 0;)
        ok = ::write(out, buffer, size_t(n)) == n;
    ok = ok && ::fsync(out) == 0;
    ::posix_fadvise(out, 0, 0, POSIX_FADV_DONTNEED);
    ::close(out);
    ::close(in);
    const int back = ::open(encoded(target).constData(), O_RDONLY);
    ::posix_fadvise(back, 0, 0, POSIX_FADV_SEQUENTIAL);
    while (ok && ::read(back, buffer, size_t(chunk)) > 0) {
    }
    ::close(back);
    pool.release(buffer);
    return ok;
}

// The peak resident memory of the process since the last reset, in MiB.
double peakMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    rusage usage;
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// From here on the peak counts what is alive now and what comes, not what the allocator merely kept.
void resetPeak()
{
    ::malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double loadAverage()
{
    double load = 0;
    ::getloadavg(&load, 1);
    return load;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

template<typename Work>
double secondsOf(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void compare(benchmark::State &state, int count, qint64 size, int defaultRounds)
{
    const int rounds = qEnvironmentVariableIsSet("ORVEL_BENCH_ROUNDS")
                           ? std::max(1, qEnvironmentVariableIntValue("ORVEL_BENCH_ROUNDS"))
                           : defaultRounds;
    const Sources sources(count, size);
    const double loadBefore = loadAverage();
    std::vector<double> floors, offloads, ratios;
    double peak = 0, idle = 0;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            double floor = 0, offload = 0;
            bool ok = true;
            const auto runFloor = [&] {
                sources.reset(true, quint32(2 * round + 1));
                floor = secondsOf([&] {
                    for (int i = 0; i < count && ok; ++i)
                        ok = plainCopyFlushAndReadBack(sources.job.plan[i].clip.url, sources.floorTarget(i));
                });
            };
            const auto runOffload = [&] {
                sources.reset(false, quint32(2 * round + 2));
                resetPeak();
                idle = std::max(idle, peakMiB());
                OffloadSummary summary;
                offload = secondsOf([&] { summary = Offloader::run(sources.job, {}, {}); });
                peak = std::max(peak, peakMiB());
                ok = ok && summary.copied == count;
            };
            if (round % 2 == 0) {
                runFloor();
                runOffload();
            } else {
                runOffload();
                runFloor();
            }
            if (!ok) {
                state.SkipWithError("a copy failed");
                return;
            }
            // Every round on the side: a shared machine's outliers are easier to judge with them in view.
            std::fprintf(stderr, "%s round %d: floor %.2f s, offload %.2f s, ratio %.3f, load %.1f\n",
                         count == 1 ? "one file" : "many files", round + 1, floor, offload, floor / offload, loadAverage());
            floors.push_back(floor);
            offloads.push_back(offload);
            ratios.push_back(floor / offload);
            state.SetIterationTime(offload);
        }
    }
    state.SetBytesProcessed(qint64(offloads.size()) * count * size);
    state.counters["ratioMin"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratioMedian"] = median(ratios);
    state.counters["floorMedianS"] = median(floors);
    state.counters["offloadMedianS"] = median(offloads);
    state.counters["peakMiB"] = peak;
    state.counters["idleMiB"] = idle; // the process before each offload began
    state.counters["rounds"] = double(ratios.size());
    state.counters["loadBefore"] = loadBefore;
    state.counters["loadAfter"] = loadAverage();
}

constexpr qint64 mib = 1024 * 1024;

void BM_Offload_OneFileOf2GiB(benchmark::State &state) { compare(state, 1, 2048 * mib, 5); }
void BM_Offload_2000FilesOf2MiB(benchmark::State &state) { compare(state, 2000, 2 * mib, 3); }

} // namespace

BENCHMARK(BM_Offload_OneFileOf2GiB)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Offload_2000FilesOf2MiB)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);
