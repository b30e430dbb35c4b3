#pragma once

#include "ui/main/MediaTilePainter.h"
#include "ui/main/MediaTilePictures.h"
#include "ui/main/MediaTileRings.h"
#include "ui/main/RowCopyMotion.h"
#include "ui/main/models/MediaTileInfo.h"

#include <QHash>
#include <QList>

#include <functional>
#include <optional>
#include <utility>

class MotionContext;
class ThumbnailProvider;

// The tiles of a tile grid on screen, as last taken from its model, with what moves on them: their pictures (and
// those of the tiles a followed copy is about to bring in), their copying rings and their verified checks. A tile
// seen on screen before that changes there moves; one that comes on screen shows its state as it is.
class MediaTilesInView
{
public:
    // `changed` runs with a tile's identifier and the part of it that moved.
    MediaTilesInView(ThumbnailProvider *provider, const MotionContext &context,
                     std::function<void(const QString &id, MediaTilePainter::Part part)> changed);

    // The tiles on screen now, by index in the order shown, and the clips ahead of them, the nearest first: those on
    // screen ask for their pictures first. Pictures are made for `scale` device pixels per point.
    void take(const QList<std::pair<int, MediaTileInfo>> &shown, const QList<Clip> &ahead, qreal scale);
    // Nothing on screen: every request is cancelled, nothing moves.
    void forget();

    const QHash<int, MediaTileInfo> &shown() const { return m_shown; }
    // What moves on a tile on screen: its ring, its check and its picture.
    void addTo(MediaTilePainter::State &state, const MediaTileInfo &tile) const;
    const MediaTileRings &rings() const { return m_rings; }
    bool checksMoving() const { return m_checks.isMoving(); }
    int pictureCount() const { return m_pictures.count(); }

private:
    QHash<int, MediaTileInfo> m_shown;
    QHash<QString, MediaTileInfo::Status::Kind> m_states;
    MediaTilePictures m_pictures;
    MediaTileRings m_rings;
    RowCopyMotion m_checks;
};
