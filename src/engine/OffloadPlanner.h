#pragma once

#include "engine/NameBook.h"
#include "engine/NamingContext.h"
#include "engine/NamingTemplates.h"
#include "engine/PlannedFile.h"
#include "scanning/Clip.h"
#include "scanning/FileRules.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Gives every file of an offload its folder below the destination and a name that is free there: the folder
// template's levels, one more level per file format (MP4, JPG) or "Proxies" / "Sidecars" for companions, and a name
// from the file template whose sequence number continues after the highest already in the folder. Companions take
// their main file's new name. A name the ledger records for another file's copy is never given, even where that copy
// is gone. Only reads the destination, through the lister.
namespace OffloadPlanner {

using Lister = NameBook::Lister;

// What one lister has listed, by folder exactly as asked (case kept), failed listings included as empty.
struct ListingCache
{
    QHash<QString, QStringList> entries;
};

// A lister over the real destination that reads each folder at most once; without a root it lists nothing.
Lister diskLister(const std::optional<QString> &root);

// The path to copy to: `target` itself when nothing is at it and no copy of it is in progress there, else the
// first "<stem>_<n>.<ext>" (n = 2, 3, …) in the same folder that is free in the same sense. Anything counts as
// being there, a folder or a dangling link too. A name `recordedForAnother` answers true for (a name the ledger gives
// to another file's copy) is no free name either.
QString freeURL(const QString &target, const std::function<bool(const QString &name)> &recordedForAnother = {});


// Exactly one planned file per input file: each main file followed by its companions, in capture order.
QList<PlannedFile> plan(const QList<Clip> &files, const NamingTemplates &naming, const NamingContext &context,
                        const FileRules &rules, const Lister &existingNames, const RecordedNames &recorded = {});

// The highest number that names of the form <prefix><digits><fixedAfter>… already use (case-blind; the value of at
// most the first nine digits), 0 when none. With `endsAfterFixed`, only names that end after fixedAfter or continue
// with "." count.
qint64 highestSequence(const QStringList &names, const QString &prefix, const QString &fixedAfter,
                       bool endsAfterFixed);

// At most this many numbers after the start are tried for one file before the name book's "_2" takes over.
inline constexpr qint64 maxProbes = 100000;

} // namespace OffloadPlanner
