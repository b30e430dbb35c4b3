#pragma once

#include "platform/Expected.h"
#include "scanning/LedgerEntry.h"

#include <QByteArray>
#include <QList>

#include <optional>

// The form of "ledger.json": a compact JSON array of objects with sorted keys, forward slashes escaped, dates as
// "yyyy-MM-ddTHH:mm:ssZ" and sizes as 64-bit integers.
namespace LedgerFile {

QByteArray encode(const QList<LedgerEntry> &entries);

// Every object needs all seven keys with values of the right type; "copyModifiedMsecs" (a whole number),
// "copyFileSystem" and "copyPathInFileSystem" (texts) and "copyPlaceTakenLater" (true) may follow, and each is read
// as none when it is anything else; other keys are ignored. Anything else rejects the whole file, and the
// failure says why.
Expected<QList<LedgerEntry>> decode(const QByteArray &json);

// "2025-03-14T09:26:53Z": UTC, whole seconds (rounded down).
QByteArray dateText(const QDateTime &when);
// The internet date-time form with whole seconds and a zone designator ("Z" or "+01:00"); no fractions.
std::optional<QDateTime> parseDate(QStringView text);

} // namespace LedgerFile
