#pragma once

#include "scanning/LedgerEntry.h"

#include <QByteArray>
#include <QList>

// The form of "ledger.json" as it is written: a compact JSON array of objects with sorted keys, forward slashes
// escaped, dates as "yyyy-MM-ddTHH:mm:ssZ" and sizes as 64-bit integers. The keys of a copy's place and time are
// written only when the entry has them, so entries recorded before they were kept are written as they were read.
namespace LedgerWriter {

QByteArray encode(const QList<LedgerEntry> &entries);

} // namespace LedgerWriter
