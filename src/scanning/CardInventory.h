#pragma once

#include "scanning/Clip.h"
#include "scanning/LedgerEntry.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

// One scanned card compared with the ledger: every clip is new, offloaded (its recorded copy is still there with
// the clip's size) or missing (a copy was recorded but is gone or no longer the right size).
struct CardInventory
{
    using FileSize = std::function<std::optional<qint64>(const QString &absolutePath)>;

    QList<Clip> newClips;  // no usable ledger entry
    QList<Clip> offloaded; // the recorded copy is present with the clip's size
    QList<Clip> missing;   // the recorded copy is absent, not a regular file, or of another size
    std::optional<QString> copiesFolder; // deepest folder holding every present copy
    QStringList ignored;    // what the scan set aside; classification leaves it empty, the caller fills it
    QStringList unreadable; // what the scan could not read (see ClipScanner::Result); filled by the caller

    // Each list keeps the order of `files`. `entries` is a snapshot of Ledger::entriesByKey(); `fileSize` is
    // asked only for clips whose entry matches in key and size, so a card never offloaded touches no destination.
    static CardInventory classify(const QList<Clip> &files, const QString &volumeIdentity,
                                  const QHash<QString, LedgerEntry> &entries, const FileSize &fileSize);

    // The longest run of whole leading path components shared by every folder; none for an empty list or when
    // nothing is shared.
    static std::optional<QString> commonFolder(const QStringList &folders);
    // The size of the item at `path` if it is a regular file, read without following a final symbolic link.
    static std::optional<qint64> diskFileSize(const QString &path);

    friend bool operator==(const CardInventory &, const CardInventory &) = default;
};
