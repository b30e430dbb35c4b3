#pragma once

#include "platform/Expected.h"
#include "scanning/LedgerEntry.h"

#include <QByteArray>
#include <QList>

// The entries of "ledger.json" as they are read back, in one pass over the file that checks its syntax as it builds
// them.
namespace LedgerReader {

// Every object needs all seven keys with values of the right type; "copyModifiedMsecs" (a whole number),
// "copyFileSystem" and "copyPathInFileSystem" (texts), "copyPlaceTakenLater" and "copyFoundWanting" (true) and
// "copyFoundWantingBecause" ("different" or "unreadable") may follow, and each is read as none when it is anything else; other keys are ignored. Anything else rejects the whole file, and the
// failure says why.
Expected<QList<LedgerEntry>> decode(const QByteArray &json);

} // namespace LedgerReader
