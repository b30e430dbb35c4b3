#pragma once

#include "scanning/Ledger.h"
#include "scanning/LedgerEntry.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QList>

// STAND-IN until the ledger gets its own writer thread (entries() as a snapshot from any thread, waitForSaved,
// recoverInterruptedCopies). The model calls the ledger only through these, so the switch is made here alone.
namespace LedgerBridge {

// A copy of the entries, taken on the main thread; cheap (the list is shared until either side changes it).
inline QList<LedgerEntry> snapshot(const Ledger &ledger)
{
    return ledger.entries();
}

// Entries by source key, the later entry winning, as Ledger::entriesByKey() answers; built on a worker thread.
inline QHash<QString, LedgerEntry> byKey(const QList<LedgerEntry> &entries)
{
    QHash<QString, LedgerEntry> keyed;
    keyed.reserve(entries.size());
    for (const LedgerEntry &entry : entries)
        keyed.insert(entry.sourceKey, entry);
    return keyed;
}

// Finishes or cleans up what a killed run left at the destinations. Today the ledger has no journal to replay.
inline void recoverInterruptedCopies(Ledger &)
{
}

// Asks the ledger to write what is unsaved and tells whether everything is on disk. Today flush() writes at once.
[[nodiscard]] inline bool waitForSaved(Ledger &ledger, QDeadlineTimer)
{
    ledger.flush();
    return !ledger.hasUnsavedChanges();
}

} // namespace LedgerBridge
