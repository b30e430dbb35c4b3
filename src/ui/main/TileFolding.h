#pragma once

#include <QHash>
#include <QList>
#include <QString>

// Folds the sidecar and proxy files of a clip into the clip's own tile.
namespace TileFolding {

struct Tile
{
    QString id;
    QList<QString> sidecars; // in the order shown
    friend bool operator==(const Tile &, const Tile &) = default;
};

// `primaryOf` maps a sidecar's or proxy's identifier to its clip's. A sidecar whose clip is not among `ids` keeps a
// tile of its own. The tiles keep the order of `ids`.
QList<Tile> fold(const QList<QString> &ids, const QHash<QString, QString> &primaryOf);

} // namespace TileFolding
