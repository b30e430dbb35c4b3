#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

// The circular progress of a file being copied: a faint track and an arc that starts at the top and grows clockwise.
namespace ProgressRing {

// The drawn part: the fraction limited to 0.02 … 1, so a start still shows a short arc; not a number draws 0.02.
double drawnFraction(double fraction);
// "42 percent": the fraction itself, rounded half away from zero.
QString accessibleValue(double fraction);
void paint(QPainter &painter, const QRectF &frame, double fraction, const QColor &color);

} // namespace ProgressRing

// The diagonal hatching laid over clips that stay on the card: lines rising at 45 degrees, 9 points apart.
namespace StripeOverlay {

void paint(QPainter &painter, const QRectF &frame, const QColor &color);

} // namespace StripeOverlay
