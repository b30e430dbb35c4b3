/*
 * Strokes one or two rounded outlines along the edge of a filled control and then restores the
 * caller's painter state.
 */
#include "ui/theme/FocusRing.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace FocusRing {

void paintOnFill(QPainter &painter, const QRectF &shape, qreal cornerRadius, const QColor &ink, const QColor &accent)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    if (accent.isValid()) {
        QPainterPath outer;
        // A pen 2 wide, centred 2 outside the shape, covers 1 to 3 outside it.
        outer.addRoundedRect(shape.adjusted(-2, -2, 2, 2), cornerRadius + 2, cornerRadius + 2);
        painter.strokePath(outer, QPen(accent, 2));
    }
    QPainterPath inner;
    const qreal inset = 2.5;
    // The 1.5 wide pen covers 1.75 to 3.25 inside the edge. The radius stops at 1: a corner of 8
    // gives 5.5, a corner of 3 gives 1.
    inner.addRoundedRect(shape.adjusted(inset, inset, -inset, -inset), std::max<qreal>(cornerRadius - inset, 1),
                         std::max<qreal>(cornerRadius - inset, 1));
    painter.strokePath(inner, QPen(ink, 1.5));
    painter.restore();
}

} // namespace FocusRing
