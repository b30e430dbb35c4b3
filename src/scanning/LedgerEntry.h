#pragma once

#include "scanning/MediaCategory.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QString>

#include <optional>

// One verified copy: which file of which card went where, with the digest it was verified against.
struct LedgerEntry
{
    QString sourceKey;          // the clip's ledger key: "<volume identity>|<relative path>|<size>|<seconds>"
    QString cardName;           // the card's name when the copy was made
    QString sourceRelativePath; // the file's path on the card
    QString destinationPath;    // absolute path of the verified copy
    qint64 size = 0;
    QString sha256;             // 64 lower-case hexadecimal digits
    QDateTime offloadedAt;      // when the copy was verified; whole seconds once stored
    // The copy's modification time as its file system told it once the copy had its final name (ms since 1970 UTC):
    // what tells the copy from another file of its size put at its path later. None in entries recorded before it
    // was kept.
    std::optional<qint64> copyModifiedMsecs;

    // The source key, U+0000, then the destination: one file copied twice gives two identities.
    QString id() const;
    // By the copy's extension, else by the source's.
    MediaCategory category() const;

    friend bool operator==(const LedgerEntry &, const LedgerEntry &) = default;
};

size_t qHash(const LedgerEntry &entry, size_t seed = 0);
