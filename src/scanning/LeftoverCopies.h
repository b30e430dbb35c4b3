#pragma once

#include "scanning/CopyJournal.h"
#include "scanning/LedgerEntry.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

// What the copies under way when an earlier run was killed left on disk (see CopyJournal), put right: the ledger's
// side of a recovery (who takes turns, what it already holds, when the notes may go) stays with the ledger.
namespace LeftoverCopies {

// A half-written partial file goes; a verified one takes its final name. Each copy found whole at its final name whose
// id is not in `recorded` is handed to `record` once, with what it looks like there and its place, as a run records
// it. Reads files back and touches the disk: off the main thread.
CopyJournal::Recovery putRight(const QList<CopyJournal::Leftover> &leftovers, QSet<QString> recorded,
                               const std::function<void(const LedgerEntry &)> &record);

} // namespace LeftoverCopies
