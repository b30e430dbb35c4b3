#pragma once

#include "scanning/Clip.h"
#include "scanning/MediaCategory.h"

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>

class MediaStageModel;
class ThemeWatcher;

// Paints one grid cell of the media lists from the stage's tile values: a picture area (the category's symbol until a
// thumbnail source feeds it), the name and the detail line, the status badge, the length and the number of files
// folded in. Selected tiles take the accent's frame.
class ClipsGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    ClipsGridDelegate(MediaStageModel &stage, const ThemeWatcher &theme, QWidget *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static constexpr int tileHeight = 150;
    static constexpr int gap = 8;
    static constexpr int maxTileWidth = 200;

    // A source of a tile's picture (the thumbnails), asked only for painted tiles; null pictures keep the symbol.
    using Pictures = std::function<QPixmap(const Clip &clip, const QSize &size, qreal scale)>;
    void setPictures(Pictures pictures) { m_pictures = std::move(pictures); }

private:
    // The parts of a tile that only its size, the appearance, the selection and the kind of file decide, drawn once.
    QPixmap chrome(const QSizeF &size, qreal scale, bool dark, const QColor &accent, bool selected,
                   MediaCategory category) const;

    MediaStageModel &m_stage;
    const ThemeWatcher &m_theme;
    Pictures m_pictures;
    mutable QHash<QString, QPixmap> m_chrome;
};
