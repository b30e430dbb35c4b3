/*
 * Builds a thumbnail's identity from a clip and turns it into the pixel size to make and the text
 * pictures are cached under. The text holds the pixel size instead of points and scale, so 100
 * points at scale 2 and 200 points at scale 1 share one picture although the two keys compare
 * unequal.
 */
#include "ui/main/thumbnails/ThumbnailKey.h"

#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// 2001-01-01 00:00:00 UTC in seconds since 1970.
constexpr double referenceEpoch = 978307200.0;

} // namespace

ThumbnailKey ThumbnailKey::of(const Clip &clip, double points, double scale)
{
    ThumbnailKey key;
    key.path = clip.url;
    key.size = clip.size;
    if (clip.modificationDate && clip.modificationDate->isValid())
        key.modified = double(clip.modificationDate->toMSecsSinceEpoch()) / 1000.0 - referenceEpoch;
    key.points = points;
    key.scale = std::max(1.0, scale);
    return key;
}

int ThumbnailKey::pixelSize() const
{
    const double pixels = std::ceil(points * scale);
    // Sizes come from views and stay far below this; anything else is no picture at all.
    if (!std::isfinite(pixels) || pixels <= 0)
        return 0;
    // The upper bound is applied before the conversion, because a double beyond the range of int
    // must not be converted.
    return int(std::min(pixels, 16384.0));
}

QString ThumbnailKey::cacheKey() const
{
    const QString time = modified ? QString::asprintf("%.3f", *modified) : QStringLiteral("-");
    return path + u'|' + QString::number(size) + u'|' + time + u'|' + QString::number(pixelSize());
}

size_t qHash(const ThumbnailKey &key, size_t seed)
{
    // A missing time hashes as the lowest double, so equal keys without a date still hash alike.
    return qHashMulti(seed, key.path, key.size, key.modified.value_or(std::numeric_limits<double>::lowest()),
                      key.points, key.scale);
}
