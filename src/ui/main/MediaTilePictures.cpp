/*
 * Keeps one thumbnail loader for each clip that is in view or soon will be, keyed by the clip's
 * relative path. Each keep() call is a full round: loaders still wanted move to a new table, and
 * the rest are hidden and let go. Loaders report through the `changed` callback, and loader()
 * finds one by id.
 */
#include "ui/main/MediaTilePictures.h"

#include "ui/main/MediaThumbnail.h"
#include "ui/main/MediaTilePainter.h"
#include "ui/main/thumbnails/ThumbnailProvider.h"

MediaTilePictures::MediaTilePictures(ThumbnailProvider *provider, const MotionContext &context,
                                     std::function<void(const QString &id)> changed)
    : m_provider(provider), m_context(context), m_changed(std::move(changed))
{
}

MediaTilePictures::~MediaTilePictures()
{
    drop();
}

void MediaTilePictures::keep(const QList<Clip> &inView, const QList<Clip> &ahead, qreal scale)
{
    Loaders loaders;
    for (const Clip &clip : inView)
        keepLoading(loaders, clip, scale, 0);
    // Clips ahead rank from 1 in list order, behind those in view at 0.
    for (int i = 0; i < ahead.size(); ++i)
        keepLoading(loaders, ahead.at(i), scale, 1 + i);
    // What left the round stops asking.
    drop();
    m_loaders = std::move(loaders);
}

void MediaTilePictures::keepLoading(Loaders &loaders, const Clip &clip, qreal scale, int rank)
{
    if (!m_provider)
        return;
    const QString &id = clip.relativePath;
    // Taking the loader out saves it from drop(). An id should come once a round, as a second
    // finds nothing to take.
    std::shared_ptr<MediaThumbnailLoader> loader = m_loaders.take(id);
    if (!loader) {
        loader = std::make_shared<MediaThumbnailLoader>(m_provider, m_context);
        // `id` is captured by value, since the clip it refers to may be gone when the signal
        // comes.
        QObject::connect(loader.get(), &MediaThumbnailLoader::changed, loader.get(), [this, id] { m_changed(id); });
    }
    loader->show(clip, ThumbnailKey::of(clip, MediaTilePainter::thumbnailPoints, scale), rank);
    loaders.insert(id, std::move(loader));
}

void MediaTilePictures::drop()
{
    for (const auto &loader : std::as_const(m_loaders))
        loader->hide();
    m_loaders.clear();
}

const MediaThumbnailLoader *MediaTilePictures::loader(const QString &id) const
{
    const auto found = m_loaders.constFind(id);
    return found == m_loaders.constEnd() ? nullptr : found->get();
}
