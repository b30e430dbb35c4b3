/*
 * Times two steps of handling a card: recomputing the selection over an inventory held in memory,
 * and reading durations from real MP4 files in a temporary folder. Both take their clips from
 * clipAt, where the number alone fixes a clip's relative path and dates, so runs can be compared.
 * All set-up sits before the timing loops, which leaves only the call under test and its check
 * inside them.
 */
#include "scanning/AVDurationReader.h"
#include "scanning/DurationScanner.h"
#include "scanning/OffloadSelection.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

Clip clipAt(int i, const QString &folder = QStringLiteral("/media/root/CARD"))
{
    // Numbers divisible by 3 become photos: 6 gives DCIM/100MSDCF/C00006.JPG and 7 gives
    // DCIM/100MSDCF/C00007.MP4.
    const QString relative = QStringLiteral("DCIM/100MSDCF/C%1.%2").arg(i, 5, 10, QLatin1Char('0')).arg(i % 3 ? QStringLiteral("MP4") : QStringLiteral("JPG"));
    return Clip{folder + u'/' + relative, relative, 1000 + i, QDateTime::fromSecsSinceEpoch(1700000000 + i * 60, Qt::UTC),
                QDateTime::fromSecsSinceEpoch(1700000000 + i * 60, Qt::UTC)};
}

// Durations come from the session's caller; the matcher is the engine's and measured there.
SidecarMatcher::Result noCompanions(const QList<Clip> &, const FileRules &)
{
    return {};
}

} // namespace

// The session recomputes the selection on the main thread at every change of the user's choices.
static void BM_OffloadSelection(benchmark::State &state)
{
    CardInventory inventory;
    QHash<QString, double> durations;
    for (int i = 0; i < state.range(0); ++i) {
        // The remainder by 4 picks the list: 0 is offloaded, 1 missing, 2 and 3 new, so 5000 clips
        // split into 1250, 1250 and 2500.
        const Clip clip = clipAt(i);
        (i % 4 == 0 ? inventory.offloaded : i % 4 == 1 ? inventory.missing : inventory.newClips).append(clip);
        // Durations cycle through 0 to 9, photos included, so the 5 passed to make() falls within
        // their range.
        durations.insert(clip.id(), double(i % 10));
    }
    const QSet<MediaCategory> categories{MediaCategory::video, MediaCategory::photo};
    const QTimeZone zone("Europe/Berlin");
    // Clips are 60 s apart, so this is the middle of their span: with 5000 clips it is 150,000 s
    // after the first, the time of clip 2500.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000 + state.range(0) * 30, Qt::UTC);
    const DateFilter lastWeek{DateFilter::Mode::last7Days, now, now};
    for (auto _ : state) {
        auto selection = OffloadSelection::make(inventory, categories, ReoffloadMode::missing, {}, {true, 5}, durations,
                                                {}, false, FileRules::standard(), lastWeek, now, zone, noCompanions);
        benchmark::DoNotOptimize(selection);
    }
}
BENCHMARK(BM_OffloadSelection)->Arg(5000)->Unit(benchmark::kMillisecond);

// Reading the durations of a card's videos: 32 small MP4 files, one read at a time or four in flight.
static void BM_ReadDurations(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString first = folder.filePath(QStringLiteral("DCIM/100MSDCF/C00001.MP4"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                                            QStringLiteral("lavfi"), QStringLiteral("-i"),
                                            QStringLiteral("testsrc=duration=10:size=320x240:rate=25"),
                                            QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-f"),
                                            QStringLiteral("mp4"), QStringLiteral("-y"), folder.filePath(QStringLiteral("source.mp4"))});
    // The wait also fails when ffmpeg can't be started or takes over a minute. Returning here
    // keeps the timing loop from running without a sample.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        state.SkipWithError("ffmpeg could not make the sample video");
        return;
    }
    QList<Clip> clips;
    for (int i = 0; i < 32; ++i) {
        // i * 3 + 1 is never divisible by 3, so clipAt names only MP4 files, from C00001 to
        // C00094.
        Clip clip = clipAt(i * 3 + 1, folder.path());
        // QFile::copy creates no folders, so the clip's folder has to exist first; mkpath also
        // succeeds when it is already there.
        QDir().mkpath(QFileInfo(clip.url).absolutePath());
        QFile::copy(folder.filePath(QStringLiteral("source.mp4")), clip.url);
        clips.append(clip);
    }
    DurationScanner scanner(std::make_shared<AVDurationReader>(), state.range(0));
    for (auto _ : state) {
        auto result = scanner.read(clips, QStringLiteral("CARD"), {});
        // The 32 paths are distinct, so a full read gives one entry per clip. With fewer, the time
        // would cover less work than the other runs.
        if (result.byPath.size() != clips.size())
            state.SkipWithError("a duration was not read");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ReadDurations)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
