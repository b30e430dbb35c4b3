#pragma once

#include "app/media/ListScope.h"
#include "app/media/MediaStageModel.h"
#include "ui/main/models/MediaTileModel.h"

// The media stage's shown list as tiles, one per item with its companions folded in. It keeps the list it was last
// given, so that asking for a tile never makes the list again, and makes a tile's words only when the grid paints it.
// The list is taken only while the grid is the layout shown; a list on its way keeps the tiles of the one before until
// it arrives. A change of the tiles' marks (a verified copy, the file being copied) updates rows, never resets.
class MediaStageTileModel : public MediaTileModel
{
    Q_OBJECT

public:
    MediaStageTileModel(MediaStageModel &stage, const MediaListMarks &marks, QObject *parent = nullptr);

    // Takes the stage's shown list now (the grid does when it shows).
    void takeItems();

    int rowCount(const QModelIndex &parent = {}) const override;
    QString id(int row) const override;
    MediaTileInfo tile(int row) const override;
    Clip clip(int row) const override;
    int rowOf(const QString &id) const override;

private:
    void marksChanged();

    MediaStageModel &m_stage;
    const MediaListMarks &m_marks;
    QList<MediaStageModel::Item> m_items;
    ListScope m_scope = ListScope::toCopy;
    QHash<QString, int> m_rows;
    bool m_placeholderNames = false;
};
