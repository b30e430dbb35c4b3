#include "scanning/ClipScanner.h"

#include "support/BenchmarkRun.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

#include <sys/resource.h>
#include <time.h>

// A card of 20,000 files in 100 folders, scanned beside `find -printf` over the same tree as the floor of what one
// walk with attributes costs on this machine.
namespace {

constexpr int folderCount = 100;
constexpr int filesPerFolder = 200;

const QTemporaryDir &card()
{
    // Removed with everything in it as the program ends.
    static QTemporaryDir dir(QStringLiteral("/var/tmp/orvel-bench-card-XXXXXX"));
    static const bool filled = [] {
        BenchmarkRun::removeAtEnd(dir);
        QTemporaryDir *d = &dir;
        for (int f = 0; f < folderCount; ++f) {
            const QString folder = d->filePath(QStringLiteral("DCIM/%1MSDCF").arg(100 + f));
            QDir().mkpath(folder);
            for (int i = 0; i < filesPerFolder; ++i) {
                const char *extension = (i % 4 == 0) ? "MP4" : (i % 4 == 1) ? "XML" : "ARW";
                QFile file(folder + QStringLiteral("/DSC%1.").arg(f * filesPerFolder + i, 5, 10, QLatin1Char('0')) +
                           QLatin1String(extension));
                if (!file.open(QIODevice::WriteOnly))
                    qFatal("cannot write the bench card");
                file.write("x");
            }
        }
        QDir().mkpath(d->filePath(QStringLiteral(".Spotlight-V100")));
        return true;
    }();
    Q_UNUSED(filled);
    return dir;
}

} // namespace

static void BM_ScanCard(benchmark::State &state)
{
    const QString root = card().path();
    const QSet<MediaCategory> all{MediaCategory::video, MediaCategory::photo, MediaCategory::audio,
                                  MediaCategory::other};
    qsizetype clips = 0;
    for (auto _ : state)
        clips = ClipScanner::scanReport(root, all, FileRules::standard()).clips.size();
    if (clips != folderCount * filesPerFolder)
        state.SkipWithError("the scan missed files");
    state.counters["files"] = double(clips);
}
BENCHMARK(BM_ScanCard)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_FindPrintf(benchmark::State &state)
{
    const QString root = card().path();
    for (auto _ : state) {
        QProcess find;
        find.setStandardOutputFile(QProcess::nullDevice());
        find.start(QStringLiteral("find"), {root, QStringLiteral("-printf"), QStringLiteral("%P %s %T@ %y\\n")});
        if (!find.waitForFinished(-1) || find.exitCode() != 0)
            state.SkipWithError("find failed");
    }
}
BENCHMARK(BM_FindPrintf)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace {

double processCpuMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double childrenCpuMs()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

} // namespace

// The two walks taken turn about, so that a busy spell of the machine weighs on both alike: the minimum and the median
// of each over the iterations, and the scan's as a multiple of find's. The goal is a scan within 1.2 times find. On a
// machine busy with other work the processor time each walk took (find's own, without starting it) says more than
// the time on the clock.
static void BM_ScanAgainstFind(benchmark::State &state)
{
    const QString root = card().path();
    const QSet<MediaCategory> all{MediaCategory::video, MediaCategory::photo, MediaCategory::audio,
                                  MediaCategory::other};
    std::vector<double> scans;
    std::vector<double> finds;
    std::vector<double> scanCpu;
    std::vector<double> findCpu;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const double cpuBefore = processCpuMs();
        const qsizetype clips = ClipScanner::scanReport(root, all, FileRules::standard()).clips.size();
        scanCpu.push_back(processCpuMs() - cpuBefore);
        scans.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (clips != folderCount * filesPerFolder)
            state.SkipWithError("the scan missed files");
        QProcess find;
        find.setStandardOutputFile(QProcess::nullDevice());
        const double childrenBefore = childrenCpuMs();
        clock.restart();
        find.start(QStringLiteral("find"), {root, QStringLiteral("-printf"), QStringLiteral("%P %s %T@ %y\\n")});
        if (!find.waitForFinished(-1) || find.exitCode() != 0)
            state.SkipWithError("find failed");
        finds.push_back(double(clock.nsecsElapsed()) / 1e6);
        findCpu.push_back(childrenCpuMs() - childrenBefore);
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    };
    const double scanMin = *std::min_element(scans.begin(), scans.end());
    const double findMin = *std::min_element(finds.begin(), finds.end());
    state.counters["scan_min_ms"] = scanMin;
    state.counters["scan_median_ms"] = median(scans);
    state.counters["find_min_ms"] = findMin;
    state.counters["find_median_ms"] = median(finds);
    state.counters["ratio_of_mins"] = scanMin / findMin;
    state.counters["ratio_of_medians"] = median(scans) / median(finds);
    state.counters["scan_cpu_median_ms"] = median(scanCpu);
    state.counters["find_cpu_median_ms"] = median(findCpu);
    state.counters["cpu_ratio_of_medians"] = median(scanCpu) / median(findCpu);
}
BENCHMARK(BM_ScanAgainstFind)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(21);
