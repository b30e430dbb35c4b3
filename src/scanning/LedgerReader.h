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

// What a file that is no ledger still holds: the entries that stand whole before the first damage (a cut, bytes that
// are not JSON, a zero byte, which no ledger holds, an object that is no copy), in order. An entry counts only once
// its closing brace is read, so a cut one is never half read; nothing after the damage is taken, since nothing proves
// where whole entries begin again.
struct Salvage
{
    QList<LedgerEntry> whole;
    QString damage; // why the rest could not be read, as decode() says it; empty when the whole file is a ledger
};
Salvage salvage(const QByteArray &json);

} // namespace LedgerReader
