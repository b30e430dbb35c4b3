#include "engine/StillReadyCheck.h"

#include "support/BenchmarkRun.h"
#include "support/CardImage.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The last look before an erase on a card of offloaded files, every one with its copy, every one compared with it:
// once a burst of one size shot in one second, once files of as many sizes. The files are 2,000 small photos of 400 KiB, or raw photos of 25 MiB;
// of those only 200, since 2,000 of them and their copies would take 100 GB of the disk: the check's time grows with the
// number of files, not with their size, so ten times the figure stands for 2,000. "warm" finds the files in the page
// cache; "cold" drops their pages before each check, so the blocks come from the disk as they would from a card and a
// drive just inserted. The folders are below /var/tmp.
namespace {

constexpr qint64 shotSecond = 1700000000;

struct Kind
{
    int fileCount;
    qint64 fileBytes;
};

constexpr Kind smallPhotos{2000, 400 * 1024};
constexpr Kind rawPhotos{200, 25 * 1024 * 1024};

struct Sample
{
    QTemporaryDir card{QStringLiteral("/var/tmp/orvel-bench-format-card-XXXXXX")};
    QTemporaryDir copies{QStringLiteral("/var/tmp/orvel-bench-format-copies-XXXXXX")};
    CardVolume volume{card.path(), QStringLiteral("CARD"), QStringLiteral("1234-ABCD")};
    QHash<QString, LedgerEntry> entries;
    QStringList files; // the card's files and their copies, whose pages a cold check drops

    int fileCount;

    Sample(bool burst, Kind kind) : fileCount(kind.fileCount)
    {
        const qint64 fileBytes = kind.fileBytes;
        BenchmarkRun::removeAtEnd(card);
        BenchmarkRun::removeAtEnd(copies);
        QDir().mkpath(card.filePath(QStringLiteral("DCIM/100CANON")));
        for (int i = 0; i < fileCount; ++i) {
            const QString name = QStringLiteral("IMG_%1.CR3").arg(i, 4, 10, QLatin1Char('0'));
            QByteArray bytes(burst ? fileBytes : fileBytes + i, char('a' + i % 26));
            const QByteArray mark = QByteArray::number(i);
            for (const qint64 at : {qint64(0), qint64(bytes.size() / 2), qint64(bytes.size() - mark.size())})
                bytes.replace(at, mark.size(), mark);
            const QString source = card.filePath(QStringLiteral("DCIM/100CANON/") + name);
            const QString copy = copies.filePath(name);
            for (const QString &path : {source, copy}) {
                write(path, bytes);
                // A burst shares its second; otherwise each file is a second apart.
                const time_t second = time_t(burst ? shotSecond : shotSecond + i * 10);
                const timespec when[2] = {{second, 0}, {second, 0}};
                ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), when, 0);
                files.append(path);
            }
        }
        for (const Clip &clip : inventory().newClips) {
            const QString key = clip.ledgerKey(volume.volumeIdentity());
            const QString copy = copies.filePath(clip.relativePath.section(u'/', -1));
            entries.insert(key, withCopyTime({key, volume.name, clip.relativePath, copy, clip.size, {}, {}},
                                             CopyLook::at(copy)));
        }
        ::sync();
    }

    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
    }

    CardInventory inventory() const
    {
        return StillReadyCheck::freshInventory(volume.url, volume.volumeIdentity(), FileRules::standard(), entries);
    }

    // The whole page cache with the folders' entries and inodes, as a restart would leave it, when this runs as root;
    // otherwise the files' own pages.
    void dropPages() const
    {
        ::sync();
        if (QFile caches(QStringLiteral("/proc/sys/vm/drop_caches"));
            caches.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && caches.write("3") == 1)
            return;
        for (const QString &path : files) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
    }
};

// Built when a benchmark first asks for it, so a run of the small photos alone writes no raw photos.
const Sample &sample(bool burst, bool raw)
{
    // Raw photos as a burst only: a second card of them would take another 10 GB.
    if (raw) {
        static Sample burstCard(true, rawPhotos);
        return burstCard;
    }
    if (burst) {
        static Sample burstCard(true, smallPhotos);
        return burstCard;
    }
    static Sample distinctCard(false, smallPhotos);
    return distinctCard;
}

// range(0): 1 for the burst, 0 for files of distinct sizes; range(1): 1 to drop the pages first; range(2): 1 for the
// raw photos of 25 MiB, 0 for the small ones.
void BM_FormatLastCheck(benchmark::State &state)
{
    const bool burst = state.range(0) == 1;
    const bool cold = state.range(1) == 1;
    const bool raw = state.range(2) == 1;
    const Sample &s = sample(burst || raw, raw);
    StillReadyCheck check =
        StillReadyCheck::atConfirmation(s.volume, FileRules::standard(), s.entries, s.inventory(), {});
    // What the drawn blocks cost in bytes and reads, beside the time: blocks that touch are read as one.
    const auto bytes = std::make_shared<std::atomic<qint64>>(0);
    const auto reads = std::make_shared<std::atomic<qint64>>(0);
    check.sample = [bytes, reads](const QString &path, const BlockSample::Spans &spans) {
        for (const BlockSample::Span &span : spans)
            *bytes += span.second;
        *reads += spans.size();
        return SampleRead::of(path, spans);
    };
    std::optional<QString> why;
    // The look again right before the unmount, timed apart: it should cost little next to the comparing.
    double lookAgainSeconds = 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            s.dropPages();
            state.ResumeTiming();
        }
        const StillReadyCheck::Result checked = check.run();
        why = checked.refusal;
        if (!why) {
            QElapsedTimer looking;
            looking.start();
            why = check.lookAgain(checked);
            lookAgainSeconds += double(looking.nsecsElapsed()) / 1e9;
        }
    }
    if (why)
        state.SkipWithError(qPrintable(*why));
    const double iterations = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["look again ms"] = 1000 * lookAgainSeconds / iterations;
    state.counters["files"] = s.fileCount;
    const double filesRead = double(state.iterations()) * s.fileCount * 2;
    state.counters["KiB per file"] = double(bytes->load()) / 1024 / filesRead;
    state.counters["reads per file"] = double(reads->load()) / filesRead;
    state.counters["compared"] =
        double(StillReadyCheck::copyPairs(s.inventory(), s.volume.volumeIdentity(), s.entries).size());
    state.SetLabel(std::string(raw ? "25 MiB, " : "400 KiB, ") + (burst ? "one size, one second" : "distinct sizes")
                   + (cold ? ", cold" : ", warm"));
}
BENCHMARK(BM_FormatLastCheck)
    ->ArgNames({"burst", "cold", "raw"})
    ->Args({1, 0, 0})
    ->Args({0, 0, 0})
    ->Args({1, 1, 0})
    ->Args({0, 1, 0})
    ->Args({1, 0, 1})
    ->Args({1, 1, 1})
    ->MinTime(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What holding the card still adds to an erase: the card unmounted from where the user had it and mounted again
// read-only through UDisks2 before the check ("hold"), and the read-only mount given back as the user had it after a
// refusal ("give back"). An erase that goes ahead unmounts the held card instead of the user's mount, as it always
// unmounted the card: the hold adds one unmount and one mount. A real exFAT card image (root and UDisks2 needed);
// the card holds the 400 KiB photos' count of files, so that a mount that reads the file system's tables pays for them.
void BM_FormatHold(benchmark::State &state)
{
    if (const QString why = CardImage::unavailableReason(); !why.isEmpty()) {
        state.SkipWithError(qPrintable(why));
        return;
    }
    QString error;
    const std::unique_ptr<CardImage> image = CardImage::createPartitioned(256, QStringLiteral("ORVELHOLD"), &error);
    if (!image) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    for (int i = 0; i < int(state.range(0)); ++i)
        image->write(QStringLiteral("DCIM/100CANON/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')), QByteArray(64, 'j'));
    double holdSeconds = 0;
    double giveBackSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (!image->unmount(&error) || !image->mount(&error, QStringLiteral("ro"))) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        holdSeconds += double(timer.nsecsElapsed()) / 1e9;
        timer.restart();
        if (!image->unmount(&error) || !image->mount(&error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        giveBackSeconds += double(timer.nsecsElapsed()) / 1e9;
    }
    const double iterations = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["hold ms"] = 1000 * holdSeconds / iterations;
    state.counters["give back ms"] = 1000 * giveBackSeconds / iterations;
}
BENCHMARK(BM_FormatHold)->ArgNames({"files"})->Arg(40)->Arg(2000)->MinTime(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
