/*
 * Goes over the identifiers twice: first to gather sidecars under each clip that is present, then
 * to make tiles of the rest.
 */
#include "ui/main/TileFolding.h"

#include <QSet>

namespace TileFolding {

QList<Tile> fold(const QList<QString> &ids, const QHash<QString, QString> &primaryOf)
{
    const QSet<QString> present(ids.cbegin(), ids.cend());
    QHash<QString, QList<QString>> sidecarsOf;
    for (const QString &id : ids) {
        const auto primary = primaryOf.constFind(id);
        if (primary != primaryOf.constEnd() && present.contains(*primary))
            sidecarsOf[*primary].append(id);
    }
    QList<Tile> tiles;
    // For ids A, B, C with B mapped to A, the tiles are A holding B, then C.
    for (const QString &id : ids) {
        const auto primary = primaryOf.constFind(id);
        if (primary != primaryOf.constEnd() && present.contains(*primary))
            continue;
        tiles.append(Tile{id, sidecarsOf.value(id)});
    }
    return tiles;
}

} // namespace TileFolding
