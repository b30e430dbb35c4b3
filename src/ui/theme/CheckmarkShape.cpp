/*
 * Builds a tick from two straight strokes scaled to a rectangle, either whole or cut off at a
 * share of its length. Both forms take their corners from one helper, so a fully trimmed tick ends
 * where the whole one does.
 */
#include "ui/theme/CheckmarkShape.h"

#include <QLineF>

#include <algorithm>

namespace CheckmarkShape {

namespace {

struct Points
{
    QPointF start, vertex, end;
};

Points points(const QRectF &r)
{
    return {QPointF(r.left(), r.center().y() + 0.06 * r.height()),
            QPointF(r.left() + 0.37 * r.width(), r.bottom() - 0.10 * r.height()),
            QPointF(r.right(), r.top() + 0.10 * r.height())};
}

} // namespace

QPainterPath path(const QRectF &rect)
{
    const Points p = points(rect);
    QPainterPath path(p.start);
    path.lineTo(p.vertex);
    path.lineTo(p.end);
    return path;
}

QPainterPath trimmed(const QRectF &rect, double fraction)
{
    const Points p = points(rect);
    const double f = std::clamp(fraction, 0.0, 1.0);
    QPainterPath path(p.start);
    if (f <= 0)
        return path;
    const double first = QLineF(p.start, p.vertex).length();
    const double second = QLineF(p.vertex, p.end).length();
    // Measured along both strokes together: in a 100 by 100 rect they are about 50.2 and 101.8
    // long, so fraction 0.5 gives 76, the whole first stroke and a quarter of the second.
    const double length = f * (first + second);
    if (length <= first) {
        path.lineTo(QLineF(p.start, p.vertex).pointAt(first > 0 ? length / first : 1));
        return path;
    }
    path.lineTo(p.vertex);
    path.lineTo(QLineF(p.vertex, p.end).pointAt(second > 0 ? (length - first) / second : 1));
    return path;
}

} // namespace CheckmarkShape
