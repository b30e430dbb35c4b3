#pragma once

#include "scanning/Clip.h"

#include <QHash>
#include <QMetaObject>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QWidget>

#include <memory>

class ThumbnailProvider;

// The pictures of the media stage's rows when they show thumbnails: what the thumbnail provider has
// made is drawn at once; what it has not is asked for once, and the view is painted again when the answer comes. A
// file with no picture keeps its symbol and is not asked for again. Only painted tiles and rows ask, so a card of
// thousands of files costs what is on screen.
class GridThumbnails
{
public:
    // `viewport` is what to paint again when a picture arrives.
    GridThumbnails(ThumbnailProvider &provider, QWidget *viewport);
    ~GridThumbnails();
    GridThumbnails(const GridThumbnails &) = delete;
    GridThumbnails &operator=(const GridThumbnails &) = delete;

    // The picture of `clip` for a picture area of `size` points at `scale`, or a null pixmap for now.
    QPixmap picture(const Clip &clip, const QSize &size, qreal scale);

private:
    ThumbnailProvider &m_provider;
    QPointer<QWidget> m_viewport;
    QSet<QString> m_asked;   // keys with a request under way
    QSet<QString> m_without; // keys the provider answered with nothing
    QHash<QString, QPixmap> m_pixmaps;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QMetaObject::Connection m_cancelled;
};
