#include "ui/main/GridThumbnails.h"

#include "ui/main/ThumbnailKey.h"
#include "ui/main/ThumbnailProvider.h"

#include <algorithm>

namespace {

// Converted pictures kept for painting; beyond this the oldest conversions are simply made again from the cache.
constexpr qsizetype keptPixmaps = 400;

} // namespace

GridThumbnails::GridThumbnails(ThumbnailProvider &provider, QWidget *viewport)
    : m_provider(provider), m_viewport(viewport)
{
    // A voided request may never be answered: its tile asks again when it is next painted.
    m_cancelled = QObject::connect(&provider, &ThumbnailProvider::cancelledAll, viewport, [this] {
        m_asked.clear();
        if (m_viewport)
            m_viewport->update();
    });
}

GridThumbnails::~GridThumbnails()
{
    QObject::disconnect(m_cancelled);
    *m_alive = false;
}

QPixmap GridThumbnails::picture(const Clip &clip, const QSize &size, qreal scale)
{
    const ThumbnailKey key = ThumbnailKey::of(clip, std::max(size.width(), size.height()), scale);
    const QString cacheKey = key.cacheKey();
    if (const auto kept = m_pixmaps.constFind(cacheKey); kept != m_pixmaps.cend())
        return *kept;
    if (m_without.contains(cacheKey) || m_asked.contains(cacheKey))
        return {};
    if (const QImage cached = m_provider.cachedImage(key); !cached.isNull()) {
        if (m_pixmaps.size() >= keptPixmaps)
            m_pixmaps.clear();
        return *m_pixmaps.insert(cacheKey, QPixmap::fromImage(cached));
    }
    m_asked.insert(cacheKey);
    // An answer given before image() returns is final (a kind of file with no picture, a key that failed before); a
    // null one that comes later may be a cancelled request, asked again when the tile is next painted.
    auto answeredAtOnce = std::make_shared<bool>(true);
    m_provider.image(clip, key,
                     [this, alive = std::weak_ptr<bool>(m_alive), cacheKey, answeredAtOnce](const QImage &image) {
                         if (alive.expired())
                             return;
                         m_asked.remove(cacheKey);
                         if (image.isNull() && *answeredAtOnce)
                             m_without.insert(cacheKey);
                         else if (!image.isNull() && m_viewport)
                             m_viewport->update();
                     });
    *answeredAtOnce = false;
    return {};
}
