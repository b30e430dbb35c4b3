#pragma once

#include "scanning/Clip.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class MediaThumbnailLoader;
class MotionContext;
class ThumbnailProvider;

// The pictures of a tile grid's tiles: one loader per tile that is on screen or about to come on screen, asked in
// the grid's order (the tiles in view first, then those ahead of the view, the nearest first). A tile that leaves
// the round cancels its request; its picture is gone with it.
class MediaTilePictures
{
public:
    // `changed` runs, with the tile's identifier, when a tile's picture or its fade changes.
    MediaTilePictures(ThumbnailProvider *provider, const MotionContext &context,
                      std::function<void(const QString &id)> changed);
    ~MediaTilePictures();
    MediaTilePictures(const MediaTilePictures &) = delete;
    MediaTilePictures &operator=(const MediaTilePictures &) = delete;

    // The tiles that want their pictures now: those in view (asked first, all at rank 0) and those ahead of it (asked
    // after them, the nearest first). Pictures are made for `scale` device pixels per point.
    void keep(const QList<Clip> &inView, const QList<Clip> &ahead, qreal scale);
    // No tile wants a picture: every request is cancelled.
    void drop();

    // The tile's loader; null when the tile holds none.
    const MediaThumbnailLoader *loader(const QString &id) const;
    int count() const { return int(m_loaders.size()); }

private:
    using Loaders = QHash<QString, std::shared_ptr<MediaThumbnailLoader>>;
    // Moves the loader of `clip` (made when there is none) into `loaders` and has it show the picture at `rank`.
    void keepLoading(Loaders &loaders, const Clip &clip, qreal scale, int rank);

    ThumbnailProvider *m_provider;
    const MotionContext &m_context;
    std::function<void(const QString &id)> m_changed;
    Loaders m_loaders;
};
