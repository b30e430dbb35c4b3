#pragma once

#include "scanning/Clip.h"
#include "scanning/CopyLook.h"
#include "scanning/CopyPlaces.h"
#include "scanning/LedgerEntry.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <optional>

// One scanned card compared with the ledger: every clip is new, offloaded (its recorded copy is still there) or
// missing (a copy was recorded, but what is at its path now is not that copy, or nothing is).
struct CardInventory
{
    QList<Clip> newClips;  // no usable ledger entry
    QList<Clip> offloaded; // the recorded copy is present: see isRecordedCopy
    // The recorded copy is absent, not a regular file, or another file stands at its place: one of another size or
    // time, the copy of another file that the ledger records at that place later, or a copy the last check before an
    // erase found wanting.
    QList<Clip> missing;
    // Of the missing clips, by id, those whose copies the last check before an erase found wanting, and why.
    QHash<QString, LedgerEntry::Wanting> wanting;
    std::optional<QString> copiesFolder; // deepest folder holding every present copy
    QStringList ignored;    // what the scan set aside; classification leaves it empty, the caller fills it
    QStringList unreadable; // what the scan could not read (see ClipScanner::Result); filled by the caller

    // Each list keeps the order of `files`. `entries` is a snapshot of Ledger::entriesByKey(); `look` is asked
    // only for clips whose entry matches in key and size, so a card never offloaded touches no destination. A copy
    // is looked for where its file system is mounted now (`places`; read from the system the first time an entry
    // that knows its place asks, when none is given).
    static CardInventory classify(const QList<Clip> &files, const QString &volumeIdentity,
                                  const QHash<QString, LedgerEntry> &entries,
                                  const CopyLook::Reader &look = CopyLook::at, const CopyPlaces *places = nullptr);

    // Nothing on the card is media: no file new, offloaded or missing.
    bool isEmpty() const { return newClips.isEmpty() && offloaded.isEmpty() && missing.isEmpty(); }

    // The longest run of whole leading path components shared by every folder; none for an empty list or when
    // nothing is shared.
    static std::optional<QString> commonFolder(const QStringList &folders);

    friend bool operator==(const CardInventory &, const CardInventory &) = default;
};
