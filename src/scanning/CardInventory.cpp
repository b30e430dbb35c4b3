#include "scanning/CardInventory.h"

#include <QMultiHash>
#include <QSet>

namespace {

// A leading "/" is a component of its own; empty texts between repeated slashes are dropped.
QStringList componentsOf(const QString &path)
{
    QStringList components;
    if (path.startsWith(u'/'))
        components << QStringLiteral("/");
    components << path.split(u'/', Qt::SkipEmptyParts);
    return components;
}

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return QString();
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

// The source keys of those of `matched` whose path the ledger also records for another file later (see takesPlaceOf).
// Ledger::entriesByKey() marks these already, and also those whose place (known to both entries) another file's
// entry took, or whose place was taken by an entry no longer the newest of its file: this covers a snapshot made
// otherwise, by path.
QSet<QString> givenAwayKeys(const QList<const LedgerEntry *> &matched, const QHash<QString, LedgerEntry> &entries)
{
    QMultiHash<QStringView, const LedgerEntry *> byPath;
    byPath.reserve(matched.size());
    for (const LedgerEntry *entry : matched)
        byPath.insert(entry->destinationPath, entry);
    QSet<QString> givenAway;
    if (byPath.isEmpty())
        return givenAway;
    for (const LedgerEntry &other : entries) {
        const auto [first, last] = byPath.equal_range(other.destinationPath);
        for (auto mine = first; mine != last; ++mine) {
            const LedgerEntry *entry = *mine;
            if (entry->copyPlaceTakenLater || takesPlaceOf(other, *entry))
                givenAway.insert(entry->sourceKey);
        }
    }
    return givenAway;
}

} // namespace

CardInventory CardInventory::classify(const QList<Clip> &files, const QString &volumeIdentity,
                                      const QHash<QString, LedgerEntry> &entries, const CopyLook::Reader &look,
                                      const CopyPlaces *places)
{
    std::optional<CopyPlaces> read;
    const auto whereNow = [&](const LedgerEntry &entry) {
        if (!entry.hasPlace())
            return entry.destinationPath;
        if (!places)
            places = &read.emplace(CopyPlaces::current());
        return places->whereNow(entry);
    };
    CardInventory inventory;
    QList<const LedgerEntry *> matched; // per file: its entry, or none for a new file
    matched.reserve(files.size());
    for (const Clip &clip : files) {
        const auto found = entries.constFind(clip.ledgerKey(volumeIdentity));
        matched.append(found == entries.constEnd() || found->size != clip.size ? nullptr : &*found);
    }
    QList<const LedgerEntry *> recorded = matched;
    recorded.removeAll(nullptr);
    const QSet<QString> givenAway = givenAwayKeys(recorded, entries);

    QStringList copyFolders;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const Clip &clip = files.at(i);
        const LedgerEntry *const found = matched.at(i);
        if (!found) {
            inventory.newClips.append(clip);
            continue;
        }
        const QString where =
            found->copyPlaceTakenLater || found->copyFoundWanting || givenAway.contains(found->sourceKey)
            ? QString()
            : whereNow(*found);
        if (where.isEmpty() || !isRecordedCopy(*found, look(where))) {
            inventory.missing.append(clip);
            if (found->copyFoundWanting)
                inventory.wanting.insert(clip.id(), found->wantingBecause);
            continue;
        }
        inventory.offloaded.append(clip);
        copyFolders.append(folderOf(where));
    }
    inventory.copiesFolder = commonFolder(copyFolders);
    return inventory;
}

std::optional<QString> CardInventory::commonFolder(const QStringList &folders)
{
    if (folders.isEmpty())
        return std::nullopt;
    QStringList common = componentsOf(folders.first());
    for (qsizetype i = 1; i < folders.size() && !common.isEmpty(); ++i) {
        // A card's copies lie in few folders, listed in runs: a folder like the one before it shortens nothing, and
        // splitting each of ten thousand paths cost more than judging the card.
        if (folders.at(i) == folders.at(i - 1))
            continue;
        const QStringList components = componentsOf(folders.at(i));
        qsizetype shared = 0;
        while (shared < common.size() && shared < components.size() && common.at(shared) == components.at(shared))
            ++shared;
        common.resize(shared);
    }
    if (common.isEmpty())
        return std::nullopt;
    if (common.first() == u'/')
        return QStringLiteral("/") + QStringList(common.mid(1)).join(u'/');
    return common.join(u'/');
}
