/*
 * Works out which folders must be flushed for new names to last, and afterwards which failed flush
 * leaves a given copy's name in doubt. Both take the same list of unflushed creations.
 */
#include "engine/FolderFlushes.h"

namespace FolderFlushes {

namespace {

bool within(const QString &folder, const QString &ancestor)
{
    // The slash keeps "A10" from counting as inside "A1".
    return folder == ancestor || folder.startsWith(ancestor + u'/');
}

} // namespace

QStringList needed(const QStringList &finalFolders, const QList<Created> &unflushed)
{
    QStringList folders;
    for (const QString &folder : finalFolders) {
        if (!folders.contains(folder))
            folders.append(folder);
    }
    // With copies in "A/B" and both levels new, this gives "A/B", "" and "A".
    for (const Created &created : unflushed) {
        if (!folders.contains(created.parent))
            folders.append(created.parent);
    }
    return folders;
}

std::optional<QString> failedFor(const QString &finalFolder, const QList<Created> &unflushed,
                                 const QSet<QString> &failed)
{
    if (failed.contains(finalFolder))
        return finalFolder;
    for (const Created &created : unflushed) {
        if (within(finalFolder, created.path) && failed.contains(created.parent))
            return created.parent;
    }
    return std::nullopt;
}

} // namespace FolderFlushes
