/*
 * Folds companions into their main clip's tile in two passes over the shown identifiers: the first
 * collects the companions, the second makes tiles for the rest.
 */
#include "app/media/ClipTileFolding.h"

#include <QSet>

namespace ClipTileFolding {

QList<Tile> fold(const QStringList &ids, const QHash<QString, QString> &primaryOf)
{
    const QSet<QString> present(ids.cbegin(), ids.cend());
    QHash<QString, QStringList> folded;
    QSet<QString> companions;
    for (const QString &id : ids) {
        const auto primary = primaryOf.constFind(id);
        // A companion whose main clip is not shown keeps a tile of its own.
        if (primary != primaryOf.cend() && present.contains(*primary) && *primary != id) {
            folded[*primary].append(id);
            companions.insert(id);
        }
    }
    QList<Tile> tiles;
    tiles.reserve(ids.size() - companions.size());
    for (const QString &id : ids)
        if (!companions.contains(id))
            tiles.append({id, folded.value(id)});
    return tiles;
}

} // namespace ClipTileFolding
