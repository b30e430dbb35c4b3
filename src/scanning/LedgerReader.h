#pragma once

#include "platform/Expected.h"
#include "scanning/LedgerEntry.h"

#include <QByteArray>
#include <QList>

#include <functional>

// The entries of "ledger.json" as they are read back, in one pass over the file that checks its syntax as it builds
// them. The bytes may come piece by piece: only the piece being read is held, so a ledger of a million copies never
// stands in memory twice, once as text and once as entries.
namespace LedgerReader {

// Where the bytes come from, front to back: fills `into` with up to `size` bytes and says how many; 0 once no more
// come (the end, or a read that failed for good, which the source keeps to say).
using Source = std::function<qsizetype(char *into, qsizetype size)>;
// Takes each entry that stands whole before the first damage, in order.
using Keep = std::function<void(LedgerEntry &&entry)>;

// Bytes asked of a source at a time. An entry longer than that is held whole as it is read.
constexpr qsizetype pieceSize = 256 * 1024;

// Reads what `source` gives as salvage() reads a whole file, handing the entries whole before the first damage to
// `keep` as they come; returns why the rest could not be read, or nothing when it is a ledger as a whole. A zero byte
// counts as damage only with `zeroIsDamage` (see salvage).
QString read(const Source &source, const Keep &keep, bool zeroIsDamage = true, qsizetype piece = pieceSize);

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
