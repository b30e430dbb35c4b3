#pragma once

#include "scanning/Clip.h"
#include "ui/theme/MotionValue.h"
#include "ui/theme/ThemeWatcher.h"

#include <QHash>
#include <QMetaObject>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QWidget>

#include <map>
#include <memory>

class ThumbnailProvider;

// The pictures of the media stage's rows when they show thumbnails: what the thumbnail provider has
// made is drawn at once; what it has not is asked for once, and the view is painted again when the answer comes. A
// file with no picture keeps its symbol and is not asked for again. Only painted tiles and rows ask, so a card of
// thousands of files costs what is on screen. A request for a row that scrolled out of sight before its picture was
// made is withdrawn, so that scrolling through a long card never leaves the rows on screen waiting behind the rows
// passed on the way. A picture that had to be waited for fades in over 0.2 seconds on an ease-out, as a tile's does;
// one the provider already had shows at once, and so does every picture with reduced motion.
class GridThumbnails
{
public:
    // `viewport` is what to paint again when a picture arrives or fades in.
    GridThumbnails(ThumbnailProvider &provider, QWidget *viewport);
    ~GridThumbnails();
    GridThumbnails(const GridThumbnails &) = delete;
    GridThumbnails &operator=(const GridThumbnails &) = delete;

    // A picture as a row draws it now: none yet (null), and how far it has faded in.
    struct Picture
    {
        QPixmap pixmap;
        double opacity = 1;
    };
    // The picture of `clip` for a picture area of `size` points at `scale`, or a null pixmap for now.
    Picture picture(const Clip &clip, const QSize &size, qreal scale);
    // Requests still waiting for their picture.
    int pendingRequests() const { return int(m_asked.size()); }

private:
    // After a scroll, one paint of the whole viewport names the rows on screen; requests of all others go.
    void sweep();
    // A picture that had to be waited for starts fading in; how far it has come.
    void fadeIn(const QString &cacheKey);
    double opacityOf(const QString &cacheKey);

    ThumbnailProvider &m_provider;
    QPointer<QWidget> m_viewport;
    QHash<QString, quint64> m_asked; // keys with a request under way, and its ticket (0 until image() returned)
    QSet<QString> m_painted;         // keys painted during a sweep's paint
    bool m_sweeping = false;
    QSet<QString> m_without; // keys the provider answered with nothing
    QHash<QString, QPixmap> m_pixmaps;
    ThemeWatcher m_theme; // the viewport's, whose clock the pictures fade in on
    std::map<QString, std::unique_ptr<MotionValue>> m_fades; // by key, the pictures that arrived and fade in
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QMetaObject::Connection m_cancelled;
    QMetaObject::Connection m_scrolled;
};
