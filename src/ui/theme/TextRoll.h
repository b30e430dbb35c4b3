#pragma once

#include "ui/theme/MotionCurve.h"

#include <QRectF>
#include <QString>

class QPainter;

// How a changed count or title rolls, wherever one does (the pills, the Offload button, the progress figures): one
// spring for all, the old text moving out of its box as the new one comes in from the other side, the two boxes edge
// to edge like the wheels of a counter and each text drawn only within its own, each faded by its share of the way,
// so that every rolling text in the window moves alike and two values are never drawn over each other.
namespace TextRoll {

MotionCurve curve();

// `roll` runs from 0 (the old text in place) to 1 (the new one in place) and may overshoot; `upward` sends the old
// text up. Draws with the painter's pen and font, scaling its opacity.
void paint(QPainter &painter, const QRectF &box, int flags, const QString &previous, const QString &now, double roll,
           bool upward = true);

} // namespace TextRoll
