#pragma once

#include "ui/main/models/MediaTileInfo.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

// The tiles of a grid as a Qt model: one row per tile, identified by its clip's relative path. The grid asks only for
// the rows it paints, so a list of thousands of files costs the tiles on screen. A new list with the same tiles in the
// same order updates only the rows that changed; only another set or order of tiles resets the model.
class MediaTileModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // What the tile painter draws, beside Qt::DisplayRole (the tile's name) and Qt::AccessibleTextRole (its sentence).
    enum Role {
        IdRole = Qt::UserRole, // QString: the tile's identifier
        TileRole,              // MediaTileInfo: everything the tile shows
    };

    using QAbstractListModel::QAbstractListModel;

    QVariant data(const QModelIndex &index, int role) const override;

    // The same without a QVariant, for the grid's painting.
    virtual QString id(int row) const = 0;
    virtual MediaTileInfo tile(int row) const = 0;
    // The tile's clip alone, without the words a tile is drawn with: what a tile ahead of the view asks its picture by.
    virtual Clip clip(int row) const = 0;
    // The row of a tile's identifier; -1 when it is not shown.
    virtual int rowOf(const QString &id) const = 0;

protected:
    // Runs of neighbouring rows go as one range.
    void emitRows(const QList<int> &rows);
};

// Tiles given whole, as a grid shown on its own is given them.
class MediaTileListModel : public MediaTileModel
{
    Q_OBJECT

public:
    using MediaTileModel::MediaTileModel;

    void setTiles(const QList<MediaTileInfo> &tiles);
    const QList<MediaTileInfo> &tiles() const { return m_tiles; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QString id(int row) const override;
    MediaTileInfo tile(int row) const override;
    Clip clip(int row) const override;
    int rowOf(const QString &id) const override;

private:
    QList<MediaTileInfo> m_tiles;
    QHash<QString, int> m_rows;
};
