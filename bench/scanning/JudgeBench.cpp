/*
 * Times how long it takes to classify a fixed set of clips against a ledger that already holds an
 * entry for each. The first call to recordedCard() writes the copies into a temporary folder,
 * fills the ledger and waits for its save; later calls return the same static card. The benchmark
 * then repeats the ledger snapshot and the classification, and reports an error if the last result
 * is not fully offloaded.
 */
#include "scanning/CardInventory.h"
#include "scanning/Ledger.h"

#include "support/BenchmarkRun.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#if __has_include("scanning/CopyPlaces.h")
#include "scanning/CopyPlaces.h"
#define ORVEL_BENCH_PLACES 1
#endif

// A card of 10,000 files every one of which the ledger records, their copies on disk: what judging it against the
// ledger costs (the card's snapshot by key, then one look at each copy), as a scan does after every offload.
namespace {

constexpr int fileCount = 10000;
constexpr int filesPerFolder = 500;

struct RecordedCard
{
    QTemporaryDir folder{QStringLiteral("/var/tmp/orvel-bench-judge-XXXXXX")};
    QList<Clip> clips;
    // Built only once the folder exists, since its path lies inside it. Declared last, so it is
    // destroyed before the folder.
    std::unique_ptr<Ledger> ledger;
};

RecordedCard &recordedCard()
{
    static RecordedCard card;
    // The static initialiser runs the filling once per process, however often the benchmark
    // function is entered.
    static const bool filled = [] {
        BenchmarkRun::removeAtEnd(card.folder);
        card.ledger = std::make_unique<Ledger>(card.folder.filePath(QStringLiteral("ledger.json")));
        const QDateTime when = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
        for (int i = 0; i < fileCount; ++i) {
            Clip clip;
            // File 1234 becomes DCIM/102MSDCF/DSC01234.ARW, as 1234 / 500 is 2; its size below is
            // 100 + 1234 % 7 = 102 bytes.
            clip.relativePath = QStringLiteral("DCIM/%1MSDCF/DSC%2.ARW").arg(100 + i / filesPerFolder).arg(i, 5, 10, QChar(u'0'));
            clip.url = QStringLiteral("/media/root/CARD/") + clip.relativePath;
            clip.size = 100 + i % 7;
            clip.modificationDate = when;
            const QString copy = card.folder.filePath(QStringLiteral("dest/2023-11-14/%1/Trip_%2.arw")
                                                          .arg(i / filesPerFolder)
                                                          .arg(i, 5, 10, QChar(u'0')));
            // QFile creates no folders, so the copy's folder must exist before the open.
            QDir().mkpath(QFileInfo(copy).path());
            QFile file(copy);
            if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(clip.size, 'x')) != clip.size)
                qFatal("cannot write the bench copies");
            file.close();
            card.clips.append(clip);
            // The card id in this key must match the one given to entriesByKey() and classify(),
            // or the clips would not be matched to their entries.
            card.ledger->add(LedgerEntry{clip.ledgerKey(QStringLiteral("CARD-ID")), QStringLiteral("CARD"),
                                         clip.relativePath, copy, clip.size, QString(64, u'0'), when},
                             true);
        }
#ifdef ORVEL_BENCH_PLACES
        // As an offload records them now: with the place of each copy.
        card.ledger->notePlaces(CopyPlaces::current());
#endif
        (void)card.ledger->waitForSaved();
        return true;
    }();
    Q_UNUSED(filled);
    return card;
}

} // namespace

static void BM_JudgeRecordedCard(benchmark::State &state)
{
    // Fetched before the loop, so that writing the files is not timed.
    RecordedCard &card = recordedCard();
    qsizetype offloaded = 0;
    for (auto _ : state) {
        const CardInventory inventory =
            CardInventory::classify(card.clips, QStringLiteral("CARD-ID"),
                                    card.ledger->entriesByKey(QStringLiteral("CARD-ID")));
        offloaded = inventory.offloaded.size();
    }
    if (offloaded != fileCount)
        state.SkipWithError("the card did not read as offloaded");
    state.counters["files"] = double(offloaded);
}
BENCHMARK(BM_JudgeRecordedCard)->Unit(benchmark::kMillisecond)->UseRealTime();
