/*
 * Scans a card in background work and hands the result to the caller, with a flag telling whether
 * a later scan or a drop has overtaken it. The work lists the clips, classifies them against the
 * ledger and then reads durations. Fresh durations go into a shared cache, which the next scan
 * starts from.
 */
#include "app/cards/CardScanner.h"

#include "app/ModelWork.h"
#include "app/cards/LedgerRecovery.h"
#include "scanning/ClipScanner.h"
#include "scanning/Ledger.h"
#include "scanning/MediaCategory.h"
#include "stores/AppSettings.h"

#include <utility>

namespace {

// Duration reads in flight per scan; each is bounded by the reader's own timeout.
constexpr qint64 durationReadWidth = 4;

QSet<MediaCategory> allCategories()
{
    const QList<MediaCategory> &all = MediaCategory::allCases();
    return QSet<MediaCategory>(all.begin(), all.end());
}

} // namespace

CardScanner::CardScanner(std::shared_ptr<Ledger> ledger, const AppSettings &settings, ModelWork &work,
                         std::shared_ptr<const DurationReading> durationReader)
    : m_ledger(std::move(ledger)),
      m_settings(settings),
      m_work(work),
      m_durationScanner(std::make_shared<DurationScanner>(std::move(durationReader), durationReadWidth)),
      m_durationCache(std::make_shared<DurationScanner::Cache>())
{
}

void CardScanner::scan(QObject *receiver, const CardVolume &card,
                       std::function<void(const Result &, bool newest)> done)
{
    // Earlier scans turn stale here, but they are not stopped: their answers still arrive, with
    // newest false.
    const quint64 generation = m_scans.next();
    m_work.run(
        receiver,
        [card, ledger = m_ledger, cache = *m_durationCache, durations = m_durationScanner,
         rules = m_settings.fileRules(), stop = m_work.stopToken()] {
            // The work reads its own copy of the cache, taken when the scan was asked for, so it
            // never shares the one the answer writes to.
            Result result;
            const ClipScanner::Result scan = ClipScanner::scanReport(card.url, allCategories(), rules);
            // Recovery must come before the entries are read, or the copies it records would be
            // missing from the classification.
            LedgerRecovery::recoverEarlierRuns(*ledger);
            result.inventory = CardInventory::classify(scan.clips, card.volumeIdentity(),
                                                       ledger->entriesByKey(card.volumeIdentity()));
            result.inventory.ignored = scan.ignored;
            result.inventory.unreadable = scan.unreadable;
            // A stop at this point returns the full inventory with no durations.
            if (stop.stop_requested())
                return result;
            // Offloaded clips are not timed: with 3 new, 2 missing and 40 offloaded, 5 are read.
            const QList<Clip> timed = result.inventory.newClips + result.inventory.missing;
            result.durations = durations->read(timed, card.volumeIdentity(), cache, stop);
            return result;
        },
        // What the answer touches is shared with it: the receiver, not the scanner, decides whether it arrives.
        [newest = m_scans.watch(generation), kept = m_durationCache, done = std::move(done)](const Result &result) {
            // Stale scans add their durations too, and before done runs, so the caller already
            // finds them in the cache.
            for (auto it = result.durations.fresh.cbegin(); it != result.durations.fresh.cend(); ++it)
                kept->insert(it.key(), it.value());
            done(result, newest.isCurrent());
        });
}
