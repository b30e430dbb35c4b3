#include "scanning/ClipScanner.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

// A card of 20,000 files in 100 folders, scanned beside `find -printf` over the same tree as the floor of what one
// walk with attributes costs on this machine.
namespace {

constexpr int folderCount = 100;
constexpr int filesPerFolder = 200;

const QTemporaryDir &card()
{
    // Removed with everything in it when the program ends.
    static QTemporaryDir dir(QStringLiteral("/var/tmp/orvel-bench-card-XXXXXX"));
    static const bool filled = [] {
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
