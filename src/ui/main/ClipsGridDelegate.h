#pragma once

#include <QStyledItemDelegate>

class MediaStageModel;

// Paints one grid cell of the media lists from the stage's tile values: a picture area (the category's symbol until a
// thumbnail source feeds it), the name and the detail line, the status badge, the length and the number of files
// folded in. Selected tiles take the accent's frame.
class ClipsGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    ClipsGridDelegate(MediaStageModel &stage, QWidget *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static constexpr int tileHeight = 150;
    static constexpr int gap = 8;
    static constexpr int maxTileWidth = 200;

    // A source of a tile's picture (the thumbnails), asked only for painted tiles; null pictures keep the symbol.
    using Pictures = std::function<QPixmap(const QString &path, const QSize &size)>;
    void setPictures(Pictures pictures) { m_pictures = std::move(pictures); }

private:
    MediaStageModel &m_stage;
    QWidget *m_view;
    Pictures m_pictures;
};
