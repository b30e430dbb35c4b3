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
    const qreal travel = box.height() * 0.6 * (upward ? 1.0 : -1.0);
    const qreal opacity = painter.opacity();
    if (roll < 1.0 && !previous.isEmpty()) {
        painter.setOpacity(opacity * std::clamp(1.0 - roll, 0.0, 1.0));
        painter.drawText(box.translated(0, -travel * roll), flags, previous);
    }
    painter.setOpacity(opacity * std::clamp(roll, 0.0, 1.0));
    painter.drawText(box.translated(0, travel * (1.0 - roll)), flags, now);
    painter.setOpacity(opacity);
}

} // namespace TextRoll
