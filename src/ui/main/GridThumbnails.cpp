#include "ui/main/GridThumbnails.h"

#include "ui/main/MediaThumbnail.h"
#include "ui/main/thumbnails/ThumbnailKey.h"
#include "ui/main/thumbnails/ThumbnailProvider.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {

// Converted pictures kept for painting; beyond this the oldest conversions are simply made again from the cache.
constexpr qsizetype keptPixmaps = 400;

} // namespace

GridThumbnails::GridThumbnails(ThumbnailProvider &provider, QWidget *viewport)
    : m_provider(provider), m_viewport(viewport), m_theme(viewport)
{
    // A voided request may never be answered: its tile asks again when it is next painted.
    m_cancelled = QObject::connect(&provider, &ThumbnailProvider::cancelledAll, viewport, [this] {
        m_asked.clear();
        if (m_viewport)
            m_viewport->update();
    });
    if (auto *area = qobject_cast<QAbstractScrollArea *>(viewport->parentWidget()))
        // At once, before an answer that frees a slot can hand it to a row that just left.
        m_scrolled = QObject::connect(area->verticalScrollBar(), &QScrollBar::valueChanged, viewport,
                                      [this] { sweep(); });
}

GridThumbnails::~GridThumbnails()
{
    QObject::disconnect(m_cancelled);
    QObject::disconnect(m_scrolled);
    *m_alive = false;
}

GridThumbnails::Picture GridThumbnails::picture(const Clip &clip, const QSize &size, qreal scale)
{
    const ThumbnailKey key = ThumbnailKey::of(clip, std::max(size.width(), size.height()), scale);
    const QString cacheKey = key.cacheKey();
    if (m_sweeping)
        m_painted.insert(cacheKey);
    if (const auto kept = m_pixmaps.constFind(cacheKey); kept != m_pixmaps.cend())
        return {*kept, opacityOf(cacheKey)};
    if (m_without.contains(cacheKey) || m_asked.contains(cacheKey))
        return {};
    if (const QImage cached = m_provider.cachedImage(key); !cached.isNull()) {
        if (m_pixmaps.size() >= keptPixmaps)
            m_pixmaps.clear();
        return {*m_pixmaps.insert(cacheKey, QPixmap::fromImage(cached)), opacityOf(cacheKey)};
    }
    m_asked.insert(cacheKey, 0);
    // An answer given before image() returns is final (a kind of file with no picture, a key that failed before); a
    // null one that comes later may be a cancelled request, asked again when the tile is next painted.
    auto answeredAtOnce = std::make_shared<bool>(true);
    const ThumbnailProvider::Ticket ticket = m_provider.image(clip, key,
                     [this, alive = std::weak_ptr<bool>(m_alive), cacheKey, answeredAtOnce](const QImage &image) {
                         if (alive.expired())
                             return;
                         m_asked.remove(cacheKey);
                         if (image.isNull() && *answeredAtOnce)
                             m_without.insert(cacheKey);
                         else if (!image.isNull() && !*answeredAtOnce)
                             fadeIn(cacheKey);
                         else if (!image.isNull() && m_viewport)
                             m_viewport->update();
                     });
    *answeredAtOnce = false;
    if (const auto asked = m_asked.find(cacheKey); asked != m_asked.end())
        *asked = ticket;
    return {};
}

void GridThumbnails::fadeIn(const QString &cacheKey)
{
    std::erase_if(m_fades, [](const auto &fade) { return !fade.second->isAnimating(); });
    auto fade = std::make_unique<MotionValue>(
        m_theme,
        [viewport = m_viewport] {
            if (viewport)
                viewport->update();
        },
        0.0);
    fade->animate(1.0, MotionCurve::easeOut(MediaThumbnailLoader::fadeSeconds));
    m_fades[cacheKey] = std::move(fade);
    if (m_viewport)
        m_viewport->update();
}

double GridThumbnails::opacityOf(const QString &cacheKey)
{
    const auto fade = m_fades.find(cacheKey);
    if (fade == m_fades.end())
        return 1.0;
    const double opacity = fade->second->value();
    if (!fade->second->isAnimating())
        m_fades.erase(fade);
    return opacity;
}

void GridThumbnails::sweep()
{
    if (!m_viewport || m_asked.isEmpty())
        return;
    // A scroll only draws the rows it uncovers; the rows still on screen say so only when all are drawn.
    m_painted.clear();
    m_sweeping = true;
    m_viewport->repaint();
    m_sweeping = false;
    QList<quint64> gone;
    for (auto it = m_asked.begin(); it != m_asked.end();) {
        if (m_painted.contains(it.key())) {
            ++it;
            continue;
        }
        gone.append(it.value());
        it = m_asked.erase(it);
    }
    m_painted.clear();
    // The row asks again when it is next painted.
    for (const quint64 ticket : std::as_const(gone)) {
        if (ticket != 0)
            m_provider.cancel(ticket);
    }
}
