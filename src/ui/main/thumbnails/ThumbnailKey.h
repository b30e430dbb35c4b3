#pragma once

#include "scanning/Clip.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

// The identity of one thumbnail: which file (path, size, modification time) at which size on which display.
struct ThumbnailKey
{
    QString path;
    qint64 size = 0;
    std::optional<double> modified; // seconds since 2001-01-01 00:00:00 UTC
    double points = 0;
    double scale = 1;

    friend bool operator==(const ThumbnailKey &, const ThumbnailKey &) = default;

    // The key of `clip` drawn `points` wide at `scale` pixels per point (never less than 1).
    static ThumbnailKey of(const Clip &clip, double points, double scale);

    // ceil(points × scale): the side of the square the picture is made for.
    int pixelSize() const;
    // "path|size|modified|pixels", the modification time with three decimals or "-": keys that agree here share one
    // picture.
    QString cacheKey() const;
};

size_t qHash(const ThumbnailKey &key, size_t seed = 0);
