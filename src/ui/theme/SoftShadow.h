#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QPointF>

// A blurred copy of a shape, for glows and shadows. Made when a widget's size or theme changes, never while
// painting: paint code only draws the image.
struct SoftShadow
{
    QImage image;  // at the device pixel ratio it was made for
    QPointF origin; // where its top-left corner goes, in the shape's coordinates

    bool isNull() const { return image.isNull(); }

    // The shape filled (`pen` of Qt::NoPen) or stroked with `pen`, in `color`, blurred like a shadow of `radius`
    // points (a Gaussian of about half that deviation).
    static SoftShadow make(const QPainterPath &shape, const QPen &pen, const QColor &color, qreal radius,
                           qreal devicePixelRatio);
};
