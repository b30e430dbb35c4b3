#pragma once

#include "ui/main/models/MediaTileInfo.h"
#include "ui/theme/ResolvedTheme.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

// How one tile of the media stage is drawn: the picture with its badges, the ring or "Skipped" capsule over its
// centre, and the name and detail lines under it, on a background that marks the selection. The media stage's grid
// draws every tile through it.
namespace MediaTilePainter {

struct State
{
    bool isSelected = false;
    // How far the selection look has come in: 1 selected, 0 not; between while it changes.
    std::optional<double> selection;
    double hover = 0; // 0 … 1: the pointer's tint
    // How far the verified check has come in: 0 none, 1 full (its spring may overshoot a little).
    double check = 1;
    // The copying ring's drawn fraction while it moves to the status's; none: the status's own.
    std::optional<double> ringFraction;
    // How much of the copying ring shows while it fades in or out (a ring fading out is drawn over a tile that is no
    // longer being copied); none: the status's own, all of it while copying.
    std::optional<double> ringOpacity;
    QImage thumbnail; // null: the fallback
    double thumbnailOpacity = 1;
};

constexpr double padding = 5;
constexpr double pictureAspect = 1.6;
constexpr double thumbnailPoints = 180;

// The tile's height for its width.
double height(double width);
// Where the picture lies inside a tile at `tile`.
QRectF pictureRect(const QRectF &tile);
// The parts of a tile that change on their own, and where each reaches inside a tile at `tile`: all of it; the
// picture with its shadow; the status badge, with room for a check that overshoots while it springs in; the ring.
enum class Part { whole, picture, statusBadge, ring };
QRectF partRect(Part part, const QRectF &tile);

// The picture's look by status: saturation and opacity.
struct PictureLook
{
    double saturation = 1;
    double opacity = 1;
    bool stripes = false;
    friend bool operator==(const PictureLook &, const PictureLook &) = default;
};
PictureLook pictureLook(MediaTileInfo::Status::Kind status);

// The badge at the top-trailing corner: its symbol and tooltip (none for copying, skipped and a plain pending file).
struct StatusBadge
{
    QString symbol;
    QString toolTip;
    friend bool operator==(const StatusBadge &, const StatusBadge &) = default;
};
std::optional<StatusBadge> statusBadge(const MediaTileInfo &info);
// "film", "photo", "waveform" or "doc".
QString typeSymbol(const QString &fileName);
// "Has 1 sidecar file, copied with it", "Has 3 sidecar files, copied with it".
QString sidecarToolTip(int count);
// The tooltip under a point of a tile at `tile`, if any.
QString toolTipAt(const MediaTileInfo &info, const QRectF &tile, const QPointF &point);

void paint(QPainter &painter, const QRectF &tile, const MediaTileInfo &info, const State &state,
           const ResolvedTheme &theme);
// The same, for a painter clipped to `needed`: the parts that lie wholly outside it are left out, so that drawing one
// badge or ring again costs that part, not the whole tile. What is drawn inside `needed` is the same.
void paint(QPainter &painter, const QRectF &tile, const MediaTileInfo &info, const State &state,
           const ResolvedTheme &theme, const QRectF &needed);

} // namespace MediaTilePainter
