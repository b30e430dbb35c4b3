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
// thousands of files costs what is on screen. A request for a row that scrolled out of sight before its picture was
// made is withdrawn, so that scrolling through a long card never leaves the rows on screen waiting behind the rows
// passed on the way.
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
    // Requests still waiting for their picture.
    int pendingRequests() const { return int(m_asked.size()); }

private:
    // After a scroll, one paint of the whole viewport names the rows on screen; requests of all others go.
    void sweep();

    ThumbnailProvider &m_provider;
    QPointer<QWidget> m_viewport;
    QHash<QString, quint64> m_asked; // keys with a request under way, and its ticket (0 until image() returned)
    QSet<QString> m_painted;         // keys painted during a sweep's paint
    bool m_sweeping = false;
    QSet<QString> m_without; // keys the provider answered with nothing
    QHash<QString, QPixmap> m_pixmaps;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QMetaObject::Connection m_cancelled;
    QMetaObject::Connection m_scrolled;
};
