#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QString>

#include <optional>

// One regular file on a card: the unit that is classified, filtered, planned, copied and recorded. Its identity is
// its relative path; every set of clip identities in the program holds relative paths.
struct Clip
{
    QString url;                              // absolute local path of the file, beneath the card's mount point
    QString relativePath;                     // components joined by "/", no leading "/"
    qint64 size = 0;                          // bytes; 0 when unavailable
    std::optional<QDateTime> creationDate;    // only where the file system records one
    std::optional<QDateTime> modificationDate;

    const QString &id() const { return relativePath; }

    // "<volumeIdentity>|<relativePath>|<size>|<seconds>": the text by which the ledger recognises a verified copy.
    QString ledgerKey(const QString &volumeIdentity) const;

    friend bool operator==(const Clip &, const Clip &) = default;
};

// Every member moves as its bytes do, so a list of a whole card's clips grows by moving memory, not clip by clip.
Q_DECLARE_TYPEINFO(Clip, Q_RELOCATABLE_TYPE);

size_t qHash(const Clip &clip, size_t seed = 0);

namespace ClipKeys {
// The time part of a ledger key: whole seconds since 1970 rounded towards negative infinity, or "nodate".
QString timePart(const std::optional<QDateTime> &modificationDate);
QString ledgerKey(const QString &volumeIdentity, const QString &relativePath, qint64 size,
                  const std::optional<QDateTime> &modificationDate);
} // namespace ClipKeys
