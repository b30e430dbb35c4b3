/*
 * Gathers what the visible tiles show beyond their still state and hands it to the painter. Taking
 * a new list sorts it into inputs for the pictures, rings and checks, which then animate by
 * themselves and report through one callback, tagged with the part that moved. Tiles are known by
 * index for the grid and by the clip's relative path for the moving parts.
 */
#include "ui/main/MediaTilesInView.h"

#include "ui/main/MediaThumbnail.h"

MediaTilesInView::MediaTilesInView(ThumbnailProvider *provider, const MotionContext &context,
                                   std::function<void(const QString &id, MediaTilePainter::Part part)> changed)
    : m_pictures(provider, context, [changed](const QString &id) { changed(id, MediaTilePainter::Part::picture); }),
      m_rings(context, [changed](const QString &id) { changed(id, MediaTilePainter::Part::ring); }),
      m_checks(context, [changed](const QString &id) { changed(id, MediaTilePainter::Part::statusBadge); })
{
}

void MediaTilesInView::take(const QList<std::pair<int, MediaTileInfo>> &shown, const QList<Clip> &ahead,
                            qreal scale)
{
    QHash<int, MediaTileInfo> tiles;
    QHash<QString, MediaTileInfo::Status::Kind> states;
    QList<MediaTileRings::Shown> rings;
    QList<RowCopyMotion::Row> checks;
    QList<Clip> inView;
    for (const auto &[index, tile] : shown) {
        const QString &id = tile.clip.relativePath;
        // The states are those of the previous call. A tile that went from copying to verified in
        // view counts as changed; one that scrolled away and came back is unknown here and does
        // not.
        const auto was = m_states.constFind(id);
        // Seen on screen before as something else: the change is the tile's own, and it moves.
        const bool changedOnScreen = was != m_states.constEnd() && *was != tile.status.kind;
        checks.append({id, false, tile.status.kind == MediaTileInfo::Status::verified});
        rings.append({id, tile.status, changedOnScreen});
        inView.append(tile.clip);
        states.insert(id, tile.status.kind);
        tiles.insert(index, tile);
    }
    m_pictures.keep(inView, ahead, scale);
    m_shown = std::move(tiles);
    // Replaced after the loop, which compares against the old states. Paths missing from the new
    // list are forgotten.
    m_states = std::move(states);
    m_rings.follow(rings);
    // A tile seen before that turned verified grows its check.
    m_checks.follow(checks);
}

void MediaTilesInView::forget()
{
    m_pictures.drop();
    m_shown.clear();
    m_states.clear();
    m_rings.clear();
    m_checks.clear();
}

void MediaTilesInView::addTo(MediaTilePainter::State &state, const MediaTileInfo &tile) const
{
    const QString &id = tile.clip.relativePath;
    // Without a ring, or without a loader below, the painter state keeps the values it came with.
    if (const auto fraction = m_rings.fraction(id)) {
        state.ringFraction = fraction;
        state.ringOpacity = m_rings.opacity(id);
    }
    state.check = m_checks.look(id, false, tile.status.kind == MediaTileInfo::Status::verified).check;
    if (const MediaThumbnailLoader *loader = m_pictures.loader(id)) {
        state.thumbnail = loader->image();
        state.thumbnailOpacity = loader->imageOpacity();
    }
}
