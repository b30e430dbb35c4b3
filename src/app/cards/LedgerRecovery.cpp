/*
 * Brings the ledger up to date after an interrupted run, and sorts an already scanned card's files
 * again by the ledger's present entries.
 */
#include "app/cards/LedgerRecovery.h"

#include "platform/Log.h"

namespace LedgerRecovery {

void recoverEarlierRuns(Ledger &ledger)
{
    // Done before notePlaces(), so that copies recorded here are in the ledger when places are
    // noted.
    const CopyJournal::Recovery recovered = ledger.recoverInterruptedCopies();
    if (!recovered.recorded.isEmpty())
        qCInfo(Log::app, "Recorded %lld verified copies an interrupted offload left", qlonglong(recovered.recorded.size()));
    for (const QString &failure : recovered.failures)
        qCWarning(Log::app, "%s", qPrintable(failure));
    // Entries recorded before copies' places were kept get theirs once their drive is back and the copy is found.
    if (const qsizetype placed = ledger.notePlaces(CopyPlaces::current()))
        qCInfo(Log::app, "Noted the drive and path of %lld recorded copies", qlonglong(placed));
}

CardInventory reclassified(const CardInventory &known, const QString &volumeIdentity, const Ledger &ledger)
{
    // The three lists are joined because a file may change lists, such as from offloaded to
    // missing.
    CardInventory inventory = CardInventory::classify(known.newClips + known.offloaded + known.missing, volumeIdentity,
                                                      ledger.entriesByKey(volumeIdentity));
    // These two were not in the joined list; without copying them the result would lose them.
    inventory.ignored = known.ignored;
    inventory.unreadable = known.unreadable;
    return inventory;
}

} // namespace LedgerRecovery
