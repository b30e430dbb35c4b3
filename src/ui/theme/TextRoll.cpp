#include "ui/theme/MotionTuning.h"
#include "ui/theme/TextRoll.h"

#include <QPainter>

#include <algorithm>

namespace TextRoll {

MotionCurve curve()
{
    return MotionCurve::springy(MotionTuning::textRoll);
}

void paint(QPainter &painter, const QRectF &box, int flags, const QString &previous, const QString &now, double roll,
           bool upward)
{
    roll = std::clamp(roll, 0.0, 1.2);
    const qreal direction = upward ? 1.0 : -1.0;
    const qreal travel = box.height() * direction;
    // The line where the leaving text's box ends and the coming one's begins, moving with both. Each text is drawn
    // only on its own side of it, so that a figure changing fast never shows two values over each other.
    const qreal seam = upward ? box.bottom() - box.height() * roll : box.top() + box.height() * roll;
    const QRectF above(box.left(), box.top(), box.width(), std::max(0.0, seam - box.top()));
    const QRectF below(box.left(), seam, box.width(), std::max(0.0, box.bottom() - seam));
    const qreal opacity = painter.opacity();
    if (roll < 1.0 && !previous.isEmpty()) {
        painter.save();
        painter.setClipRect(upward ? above : below, Qt::IntersectClip);
        painter.setOpacity(opacity * std::clamp(1.0 - roll, 0.0, 1.0));
        painter.drawText(box.translated(0, -travel * roll), flags, previous);
        painter.restore();
    }
    painter.save();
    // Past its place (the spring overshoots) the coming text is whole: nothing is left to share the box with.
    if (roll < 1.0)
        painter.setClipRect(upward ? below : above, Qt::IntersectClip);
    painter.setOpacity(opacity * std::clamp(roll, 0.0, 1.0));
    painter.drawText(box.translated(0, travel * (1.0 - roll)), flags, now);
    painter.restore();
}

} // namespace TextRoll
