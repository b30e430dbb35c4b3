#include "scanning/CardInventory.h"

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

// The source keys of those of `matched` whose path the ledger also records for another file, recorded at the same
// time or later: no copy is ever written over an existing file, so that file's copy took the path once the first one
// was gone. Tells the two apart where the disk cannot: entries recorded before the copy's time was kept, of files of
// one size.
QSet<QString> givenAwayKeys(const QList<const LedgerEntry *> &matched, const QHash<QString, LedgerEntry> &entries)
{
    QHash<QString, QList<const LedgerEntry *>> byPath;
    for (const LedgerEntry *entry : matched)
        byPath[entry->destinationPath].append(entry);
    QSet<QString> givenAway;
    if (byPath.isEmpty())
        return givenAway;
    for (const LedgerEntry &other : entries) {
        const auto mine = byPath.constFind(other.destinationPath);
        if (mine == byPath.constEnd())
            continue;
        for (const LedgerEntry *entry : *mine)
            if (entry->sourceKey != other.sourceKey && other.offloadedAt >= entry->offloadedAt)
                givenAway.insert(entry->sourceKey);
    }
    return givenAway;
}

} // namespace

CardInventory CardInventory::classify(const QList<Clip> &files, const QString &volumeIdentity,
                                      const QHash<QString, LedgerEntry> &entries, const CopyLook::Reader &look)
{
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
        if (givenAway.contains(found->sourceKey) || !isRecordedCopy(*found, look(found->destinationPath))) {
            inventory.missing.append(clip);
            continue;
        }
        inventory.offloaded.append(clip);
        copyFolders.append(folderOf(found->destinationPath));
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
