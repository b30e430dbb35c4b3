/*
 * Answers a view's roles through the virtual tile functions, and implements the variant that is
 * given its tiles whole. setTiles matches the new list with the kept one by relative path: another
 * set or order resets the model, otherwise the changed rows go to emitRows.
 */
#include "ui/main/models/MediaTileModel.h"

#include <algorithm>

namespace {

bool sameTile(const MediaTileInfo &a, const MediaTileInfo &b)
{
    return a.clip == b.clip && a.name == b.name && a.detail == b.detail && a.duration == b.duration
        && a.sidecars == b.sidecars && a.status == b.status && a.isReoffload == b.isReoffload
        && a.isIncludedShort == b.isIncludedShort && a.isPlaceholderName == b.isPlaceholderName;
}

} // namespace

QVariant MediaTileModel::data(const QModelIndex &index, int role) const
{
    // isValid already rules out a negative row; the second test stops an index left from a longer
    // list from reading past the end.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return tile(index.row()).name;
    case Qt::AccessibleTextRole:
        return tile(index.row()).accessibilityText();
    case IdRole:
        return id(index.row());
    case TileRole:
        return QVariant::fromValue(tile(index.row()));
    default:
        return {};
    }
}

void MediaTileModel::emitRows(const QList<int> &rows)
{
    // Needs the rows in ascending order, as takeItems and setTiles collect them. Rows 2, 3, 4 and
    // 7 give two signals, 2 to 4 and 7 to 7; an empty list gives none.
    for (qsizetype i = 0; i < rows.size();) {
        qsizetype end = i;
        while (end + 1 < rows.size() && rows.at(end + 1) <= rows.at(end) + 1)
            ++end;
        Q_EMIT dataChanged(index(rows.at(i)), index(rows.at(end)));
        i = end + 1;
    }
}

void MediaTileListModel::setTiles(const QList<MediaTileInfo> &tiles)
{
    const bool sameRows = tiles.size() == m_tiles.size()
        && std::equal(tiles.cbegin(), tiles.cend(), m_tiles.cbegin(), [](const MediaTileInfo &a, const MediaTileInfo &b) {
               return a.clip.relativePath == b.clip.relativePath;
           });
    if (!sameRows) {
        beginResetModel();
        // The tiles and their lookup change between begin and end of the reset, so a view that
        // reads again afterwards finds them in step.
        m_tiles = tiles;
        m_rows.clear();
        m_rows.reserve(m_tiles.size());
        for (int row = 0; row < m_tiles.size(); ++row)
            m_rows.insert(m_tiles.at(row).clip.relativePath, row);
        endResetModel();
        return;
    }
    QList<int> changed;
    for (int row = 0; row < tiles.size(); ++row) {
        if (!sameTile(tiles.at(row), m_tiles.at(row)))
            changed.append(row);
    }
    // Stored before the signal, so that a view asking during dataChanged gets the new tiles.
    m_tiles = tiles;
    emitRows(changed);
}

int MediaTileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_tiles.size());
}

QString MediaTileListModel::id(int row) const
{
    return m_tiles.at(row).clip.relativePath;
}

MediaTileInfo MediaTileListModel::tile(int row) const
{
    return m_tiles.at(row);
}

Clip MediaTileListModel::clip(int row) const
{
    return m_tiles.at(row).clip;
}

int MediaTileListModel::rowOf(const QString &id) const
{
    return m_rows.value(id, -1);
}
