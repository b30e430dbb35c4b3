#pragma once

#include "scanning/Clip.h"
#include "scanning/DurationReading.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// Reads the durations of a card's video clips with a bounded number of reads in flight, skipping every clip whose
// answer the caller already has.
namespace DurationScanner {

// By ledger key: a duration, or "read before, no value". A key that is absent was never read.
using Cache = QHash<QString, std::optional<double>>;

struct Result
{
    QHash<QString, double> byPath; // clip id to seconds, only known durations (cached or read now)
    Cache fresh;                   // one entry per clip read by this call, also when it gave no duration

    friend bool operator==(const Result &, const Result &) = default;
};

// Blocks until every started read has ended: call it from a background thread. Never more than max(width, 1) reads
// run at once, they start in the order of the clips, and each one that ends starts the next.
Result read(const QList<Clip> &clips, const QString &volumeIdentity, const Cache &cache, const DurationReading &reader,
            qint64 width);

} // namespace DurationScanner
