#pragma once

#include "scanning/LedgerEntry.h"

#include <QList>
#include <QString>

// A photographer's ledger as it grows over the years: raw stills from one camera body, spread over many cards.
namespace SampleLedger {

LedgerEntry entry(int number);
QList<LedgerEntry> entries(int count);
// The ledger file of `count` such entries at `path`; aborts the benchmark program when it can't be written.
void write(const QString &path, int count);

} // namespace SampleLedger
