#pragma once

#include "scanning/MediaCategory.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QString>

#include <array>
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
    // Where the copy is, told apart from how its folder was spelt: the file system that holds it (see CopyPlaces)
    // and its path inside that file system, with links, "." and ".." resolved. Both empty in entries recorded before
    // they were kept, until the copy is found at its path with its drive mounted.
    QString copyFileSystem;
    QString copyPathInFileSystem;
    // A later entry recorded this place for another file's copy before that entry was forgotten: this one's copy
    // was gone then (nothing is written over an existing file), and whatever stands there is not it.
    bool copyPlaceTakenLater = false;
    // The last check before an erase read this copy and found it not to be the card file's (other bytes, or none it
    // could read): the file has no copy here, whatever its size and time say, until a newer entry records one.
    bool copyFoundWanting = false;
    // Why, where that was kept: the copy held other bytes than the card file, could not be read, or was on the card
    // itself. Entries marked before it was kept say none of these.
    enum class Wanting : char { unsaid, different, unreadable, onCard };
    // How many copies were found wanting, by why.
    using WantingCounts = std::array<qint64, 4>;
    Wanting wantingBecause = Wanting::unsaid;
    // Where the entry stands in the order the ledger recorded its entries (1 for its first); 0 for an entry not
    // taken from a ledger. Not stored: the file keeps its entries in that order.
    quint64 recordedOrder = 0;

    // The source key, U+0000, then the destination: one file copied twice gives two identities.
    QString id() const;
    // By the copy's extension, else by the source's.
    MediaCategory category() const;

    // The copy's place, as every rule about one place compares it; empty when it is not known.
    QString placeKey() const;
    bool hasPlace() const { return !copyFileSystem.isEmpty() && !copyPathInFileSystem.isEmpty(); }
    // The same place as `other`'s, both known.
    bool samePlace(const LedgerEntry &other) const
    {
        return hasPlace() && copyPathInFileSystem == other.copyPathInFileSystem
            && copyFileSystem == other.copyFileSystem;
    }

    // Equal in what is stored; where the ledger keeps an entry does not count.
    friend bool operator==(const LedgerEntry &a, const LedgerEntry &b);
};

size_t qHash(const LedgerEntry &entry, size_t seed = 0);
