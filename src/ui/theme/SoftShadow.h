#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QPointF>

// A blurred copy of a shape, for glows and shadows. Made when a widget's size or theme changes, never while
// painting: paint code only draws the image.
class QPainter;

struct SoftShadow
{
    QImage image;   // at the device pixel ratio it was made for
    QPointF origin; // where its top-left corner goes, in the shape's coordinates
    // For a rounded rectangle of any size: the image is a small one cut in nine, whose corners are drawn as they
    // are and whose edges are stretched. The size of a corner piece, in points; 0 for a plain image.
    int slice = 0;
    int margin = 0; // how far the blur reaches outside the shape, in points
    bool hollow = false; // a stroked ring: nothing to draw in the middle

    bool isNull() const { return image.isNull(); }

    // The shape filled (`pen` of Qt::NoPen) or stroked with `pen`, in `color`, blurred like a shadow of `radius`
    // points (a Gaussian of about half that deviation).
    static SoftShadow make(const QPainterPath &shape, const QPen &pen, const QColor &color, qreal radius,
                           qreal devicePixelRatio);
    // The same for a rounded rectangle of corner radius `cornerRadius` (stroked inside its edge when `pen` has a
    // style), made once for every size: a window's panels resize without blurring again.
    static SoftShadow roundedRect(qreal cornerRadius, const QPen &pen, const QColor &color, qreal radius,
                                  qreal devicePixelRatio);
    // Draws it for a shape whose bounds are `shape` (used by rounded-rectangle shadows; plain ones ignore it and go
    // to their origin). A rectangle smaller than minimumShape() gets no shadow at all.
    void draw(QPainter &painter, const QRectF &shape) const;
    // The smallest shape a rounded-rectangle shadow can be drawn for.
    QSizeF minimumShape() const { return QSizeF(2 * (slice - margin), 2 * (slice - margin)); }
};
