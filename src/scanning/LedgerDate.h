#pragma once

#include <QDateTime>
#include <QStringView>

#include <optional>

// The ledger's dates: "2025-03-14T09:26:53Z", UTC in whole seconds. Every save writes the whole ledger, many thousand
// entries, and the quit waits for the last save, so dates are neither formatted nor parsed through QDateTime.
namespace LedgerDate {

// A moment's calendar fields in UTC, its seconds rounded down.
struct Fields
{
    qint64 year = 1970;
    unsigned month = 1;
    unsigned day = 1;
    unsigned hour = 0;
    unsigned minute = 0;
    unsigned second = 0;
};

Fields fields(const QDateTime &when);

// The internet date-time form with whole seconds and a zone designator ("Z" or "+01:00"); no fractions.
std::optional<QDateTime> parse(QStringView text);

} // namespace LedgerDate
