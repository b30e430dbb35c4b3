#pragma once

#include "scanning/Clip.h"
#include "scanning/CopyPlaces.h"
#include "scanning/LedgerEntry.h"

#include <QList>
#include <QString>

// The names the ledger gives to verified copies below one destination, by folder relative to it. Such a name stays
// the copy's whether or not a file is there now: given to another file, it would pass that file off as the copy,
// and the card whose file it records could be erased with no copy anywhere. Only the file the name was recorded for
// may take it back (a missing copy offloaded again). The name book keeps them beside the names on disk.
struct RecordedNames
{
    struct Name
    {
        QString folder; // relative to the destination; empty for the destination itself
        QString name;
        QString sourceKey; // the ledger key of the card file whose copy it names
        friend bool operator==(const Name &, const Name &) = default;
    };

    QList<Name> names;
    QString volumeIdentity; // the card whose files are being named

    // The entries whose copy lies below `root`, by the path they were recorded with.
    static RecordedNames below(const QString &root, const QList<LedgerEntry> &entries, const QString &volumeIdentity);
    // The same, and the entries whose copy's place lies below the place of `root` (see CopyPlaces): the names given on
    // the same drive whatever mount point, link or spelling reached it then or now. Resolves `root`: off the main
    // thread.
    static RecordedNames below(const QString &root, const QList<LedgerEntry> &entries, const QString &volumeIdentity,
                               const CopyPlaces &places);

    // The ledger key of a file of the card being named: the key its own recorded names answer to.
    QString ownerOf(const Clip &file) const { return file.ledgerKey(volumeIdentity); }

    friend bool operator==(const RecordedNames &, const RecordedNames &) = default;
};
