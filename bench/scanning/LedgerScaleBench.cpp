#include "scanning/CardInventory.h"
#include "scanning/CopyPlaces.h"
#include "scanning/Ledger.h"
#include "scanning/LedgerWriter.h"

#include "support/BenchmarkRun.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include <malloc.h>
#include <unistd.h>

// A ledger grows for years: a thousand cards of a thousand files is a million entries, every copy on one drive of
// the photographer's. What holding such a ledger costs Orvel: loading it at start-up (its time, and the memory it
// newly takes at its peak, the file's bytes included), the memory it keeps while it runs, and judging a card of a
// thousand files against it (its snapshot by key, then the card's copies looked at where their drive is mounted now),
// as a scan does after every offload. The memory figures are the process's own: run one size per program
// (--benchmark_filter=LedgerAtScale/1000000) to read its peak apart from the other's. With ORVEL_BENCH_COLD_LEDGER=1
// (as root) the system's caches are dropped before the load, as after a reboot: the file then comes from the disk.
namespace {

constexpr int filesPerCard = 1000;
const QString driveUuid = QStringLiteral("5d3b0c2e-8f41-4a7c-9d26-1e0b7a95c4f3");
const QString mountPoint = QStringLiteral("/media/photographer/FOOTAGE");
const QDateTime shotAt = QDateTime::fromSecsSinceEpoch(1741944413, Qt::UTC);
constexpr qint64 fileSize = 25165824;
constexpr qint64 copiedAt = 1741950000000;

QString cardOf(int card)
{
    return QStringLiteral("4A1B-%1").arg(card, 4, 16, QLatin1Char('0'));
}

Clip clipOf(int file)
{
    Clip clip;
    clip.relativePath = QStringLiteral("DCIM/%1MSDCF/DSC%2.ARW").arg(100 + file / 999).arg(file, 5, 10, QChar(u'0'));
    clip.url = QStringLiteral("/media/photographer/Untitled/") + clip.relativePath;
    clip.size = fileSize;
    clip.modificationDate = shotAt;
    return clip;
}

// As an offload records it now: with the copy's time and its place on the drive.
LedgerEntry entryOf(int number)
{
    const int card = number / filesPerCard;
    const Clip clip = clipOf(number % filesPerCard);
    const QString inDrive = QStringLiteral("/Footage/2025-03-14_Wedding_%1/ARW/Wedding_%2.arw")
                                .arg(card, 4, 10, QChar(u'0'))
                                .arg(number % filesPerCard, 6, 10, QChar(u'0'));
    LedgerEntry entry{clip.ledgerKey(cardOf(card)),
                      QStringLiteral("Untitled"),
                      clip.relativePath,
                      mountPoint + inDrive,
                      fileSize,
                      QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08"),
                      shotAt.addSecs(number)};
    entry.copyModifiedMsecs = copiedAt;
    entry.copyFileSystem = QStringLiteral("uuid:") + driveUuid;
    entry.copyPathInFileSystem = inDrive;
    return entry;
}

// Kilobytes from /proc/self/status ("VmRSS", "VmHWM").
double statusKib(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray wanted = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(wanted))
            return line.mid(wanted.size()).trimmed().split(' ').value(0).toDouble();
    }
    return 0;
}

// The heap in use, in kilobytes: what the entries themselves take, whatever the allocator keeps.
double heapKib()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / 1024;
}

// Starts the peak ("VmHWM") anew from what is resident now; memory freed earlier and used again is not counted above
// it, only memory newly taken.
double peakFromNow()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    return statusKib("VmRSS");
}

// Gives back what was freed first, so that a peak above it is all the memory a step uses.
double residentFromNow()
{
    malloc_trim(0);
    return peakFromNow();
}

} // namespace

static void BM_LedgerAtScale(benchmark::State &state)
{
    const int count = int(state.range(0));
    QTemporaryDir folder(QStringLiteral("/var/tmp/orvel-bench-scale-XXXXXX"));
    const QString path = folder.filePath(QStringLiteral("ledger.json"));
    {
        QList<LedgerEntry> entries;
        entries.reserve(count);
        for (int i = 0; i < count; ++i)
            entries.append(entryOf(i));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(LedgerWriter::encode(entries)) < 0 || !file.flush()
            || ::fsync(file.handle()) != 0)
            qFatal("cannot write the ledger");
    }
    const bool cold = qEnvironmentVariableIntValue("ORVEL_BENCH_COLD_LEDGER") == 1;
    const bool trimFirst = qEnvironmentVariableIntValue("ORVEL_BENCH_TRIM_FIRST") == 1;
    // The card judged is the newest: the one just offloaded.
    const int card = count / filesPerCard - 1;
    QList<Clip> clips;
    for (int i = 0; i < filesPerCard; ++i)
        clips.append(clipOf(i));
    MountEntry drive;
    drive.root = QStringLiteral("/");
    drive.mountPoint = mountPoint;
    drive.source = QStringLiteral("/dev/sdb1");
    const CopyPlaces places({drive}, [](const MountEntry &) { return driveUuid; });
    // Every copy is there, as its entry recorded it: no disk is touched, so what is measured is the ledger's part.
    const CopyLook::Reader look = [](const QString &) {
        return std::optional<CopyLook>(CopyLook{fileSize, copiedAt});
    };

    double loadMs = 0;
    double loadPeakKib = 0;
    double keptKib = 0;
    double judgeMs = 0;
    double judgePeakKib = 0;
    qsizetype offloaded = 0;
    for (auto _ : state) {
        if (cold) {
            QFile drop(QStringLiteral("/proc/sys/vm/drop_caches"));
            if (!drop.open(QIODevice::WriteOnly) || drop.write("3") != 1)
                state.SkipWithError("the caches could not be dropped (root only)");
        }
        const double before = heapKib();
        // Not trimmed first, as the load was always timed: memory the allocator still holds from writing the file
        // is used again. With ORVEL_BENCH_TRIM_FIRST=1 it is given back first, so that the peak counts all the
        // memory the load takes, as at a start, where none was freed before.
        const double residentBeforeLoad = trimFirst ? residentFromNow() : peakFromNow();
        QElapsedTimer timer;
        timer.start();
        auto ledger = std::make_unique<Ledger>(path);
        loadMs = double(timer.nsecsElapsed()) / 1e6;
        loadPeakKib = statusKib("VmHWM") - residentBeforeLoad;
        if (ledger->count() != count)
            state.SkipWithError("the ledger did not load");
        keptKib = heapKib() - before;

        const double resident = residentFromNow();
        timer.restart();
        const CardInventory inventory = CardInventory::classify(clips, cardOf(card), ledger->entriesByKey(cardOf(card)),
                                                                look, &places);
        judgeMs = double(timer.nsecsElapsed()) / 1e6;
        judgePeakKib = statusKib("VmHWM") - resident;
        offloaded = inventory.offloaded.size();
    }
    if (offloaded != filesPerCard)
        state.SkipWithError("the card did not read as offloaded");
    state.counters["load_ms"] = loadMs;
    state.counters["load_peak_MiB"] = loadPeakKib / 1024;
    state.counters["kept_MiB"] = keptKib / 1024;
    state.counters["kept_bytes_per_entry"] = keptKib * 1024 / count;
    state.counters["judge_ms"] = judgeMs;
    state.counters["judge_peak_MiB"] = judgePeakKib / 1024;
}
BENCHMARK(BM_LedgerAtScale)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
