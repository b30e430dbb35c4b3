#include "engine/StillReadyCheck.h"

#include "support/BenchmarkRun.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The last look before an erase on a card of 2,000 offloaded files, every one with its copy: once a burst of one size
// shot in one second (the check compares every file with its copy at three blocks), once files of as many sizes (it
// reads no bytes). "warm" finds the files in the page cache; "cold" drops their pages before each check, so the blocks
// come from the disk as they would from a card and a drive just inserted. The folders are below /var/tmp.
namespace {

constexpr int fileCount = 2000;
constexpr qint64 fileBytes = 400 * 1024;
constexpr qint64 shotSecond = 1700000000;

struct Sample
{
    QTemporaryDir card{QStringLiteral("/var/tmp/orvel-bench-format-card-XXXXXX")};
    QTemporaryDir copies{QStringLiteral("/var/tmp/orvel-bench-format-copies-XXXXXX")};
    CardVolume volume{card.path(), QStringLiteral("CARD"), QStringLiteral("1234-ABCD")};
    QHash<QString, LedgerEntry> entries;
    QStringList files; // the card's files and their copies, whose pages a cold check drops

    explicit Sample(bool burst)
    {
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

    void dropPages() const
    {
        for (const QString &path : files) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
    }
};

const Sample &sample(bool burst)
{
    static Sample burstCard(true);
    static Sample distinctCard(false);
    return burst ? burstCard : distinctCard;
}

// range(0): 1 for the burst, 0 for files of distinct sizes; range(1): 1 to drop the pages first.
void BM_FormatLastCheck(benchmark::State &state)
{
    const bool burst = state.range(0) == 1;
    const bool cold = state.range(1) == 1;
    const Sample &s = sample(burst);
    const StillReadyCheck check =
        StillReadyCheck::atConfirmation(s.volume, FileRules::standard(), s.entries, s.inventory(), {});
    std::optional<QString> why;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            s.dropPages();
            state.ResumeTiming();
        }
        why = check();
    }
    if (why)
        state.SkipWithError(qPrintable(*why));
    state.counters["files"] = fileCount;
    state.counters["compared"] =
        double(StillReadyCheck::lookAlikes(s.inventory(), s.volume.volumeIdentity(), s.entries).size());
    state.SetLabel(std::string(burst ? "one size, one second" : "distinct sizes") + (cold ? ", cold" : ", warm"));
}
BENCHMARK(BM_FormatLastCheck)
    ->ArgNames({"burst", "cold"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->MinTime(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
