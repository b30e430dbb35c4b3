#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The keyboard's place on a control filled with the accent. A ring of the accent around such a control melts into
// its fill; it shows as well as on any other button when a ring in the fill's own text colour runs just inside the
// edge, and the accent ring just outside it marks the control against the window.
namespace FocusRing {

// `shape` is the control's filled, rounded rectangle; `ink` the colour of the words on the fill. The accent ring is
// drawn when `accent` is valid, and needs 3 points around the shape.
void paintOnFill(QPainter &painter, const QRectF &shape, qreal cornerRadius, const QColor &ink,
                 const QColor &accent = {});

} // namespace FocusRing
