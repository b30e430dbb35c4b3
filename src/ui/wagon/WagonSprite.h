#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <vector>

class QPainter;

// A picture rendered once at a display scale, in device pixels, with the parts that hold any ink, so that drawing a
// sparse picture (stars, a few trees, dashes) blends only those parts rather than the whole transparent rectangle.
struct WagonSprite
{
    QImage image;              // premultiplied ARGB, device pixels, device pixel ratio 1
    std::vector<QRect> pieces; // where image has any coverage; no two overlap

    static WagonSprite fromImage(QImage image);
    bool isNull() const { return image.isNull(); }
};

// Blends `sprite` with its top-left corner at `at` onto a painter that works in device pixels (identity transform),
// keeping to `within`. The painter's opacity and composition mode apply.
void drawSprite(QPainter &painter, const WagonSprite &sprite, QPoint at, const QRect &within);
