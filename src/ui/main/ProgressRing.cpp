/*
 * Paints a progress ring and a diagonal hatching into a given frame. Both paint functions save and
 * restore the painter, so the caller's pen, brush, clip and hints survive.
 */
#include "ui/main/ProgressRing.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ProgressRing {

double drawnFraction(double fraction)
{
    // Checked first because NaN would not be caught reliably by the min and max below.
    if (!std::isfinite(fraction))
        return 0.02;
    return std::max(std::min(fraction, 1.0), 0.02);
}

QString accessibleValue(double fraction)
{
    // Not limited as the drawn arc is: 0.005 reads as 1 percent while 0.02 of the ring is drawn,
    // and 1.2 reads as 120 percent.
    const double percent = std::isfinite(fraction) ? std::round(fraction * 100) : 0;
    return QString::number(qint64(percent)) + QStringLiteral(" percent");
}

void paint(QPainter &painter, const QRectF &frame, double fraction, const QColor &color)
{
    constexpr double width = 3;
    // The pen is centred on the outline, so an inset of half its width, 1.5, keeps the stroke
    // inside the frame.
    const QRectF circle = frame.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 64), width, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(circle);
    // The arc's span is negative to run clockwise: a fraction of 0.25 gives -1440 sixteenths, a
    // quarter turn.
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
    // Qt counts sixteenths of a degree, counter-clockwise from three o'clock: start at twelve, run clockwise.
    painter.drawArc(circle, 90 * 16, -int(std::lround(drawnFraction(fraction) * 360 * 16)));
    painter.restore();
}

} // namespace ProgressRing

namespace StripeOverlay {

void paint(QPainter &painter, const QRectF &frame, const QColor &color)
{
    const double w = frame.width();
    const double h = frame.height();
    QPainterPath path;
    // Each line moves right by h as it rises, so starting at -h covers the top left corner. With w
    // 40 and h 20 the starts run from -20 to 34, seven lines.
    for (double x = -h; x < w; x += 9) {
        path.moveTo(frame.left() + x, frame.top() + h);
        path.lineTo(frame.left() + x + h, frame.top());
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Lines near both sides reach past the frame and are cut here; intersecting keeps any clip the
    // caller has set.
    painter.setClipRect(frame, Qt::IntersectClip);
    painter.strokePath(path, QPen(color, 2.5));
    painter.restore();
}

} // namespace StripeOverlay
