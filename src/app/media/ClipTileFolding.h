#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Grid tiles: a clip's proxies and sidecars are folded into the clip's own tile when the clip is shown too.
namespace ClipTileFolding {

struct Tile
{
    QString id;
    QStringList sidecars; // folded into this tile, in display order

    friend bool operator==(const Tile &, const Tile &) = default;
};

// `primaryOf` maps a companion's identifier to its main clip's. The order of `ids` is kept.
QList<Tile> fold(const QStringList &ids, const QHash<QString, QString> &primaryOf);

} // namespace ClipTileFolding
