#include "ui/theme/RollingLabel.h"

#include <QPainter>

#include <algorithm>

RollingLabel::RollingLabel(QWidget *parent)
    : QLabel(parent), m_theme(this), m_roll(m_theme, [this] { update(); }, 1.0)
{
    setTextFormat(Qt::PlainText);
}

void RollingLabel::roll(const QString &text, bool upward)
{
    if (text == this->text())
        return;
    m_previous = this->text();
    m_upward = upward;
    setText(text);
    if (m_previous.isEmpty())
        return;
    m_roll.set(0.0);
    m_roll.animate(1.0, MotionCurve::springy(0.5, 0.85));
}

void RollingLabel::paintEvent(QPaintEvent *event)
{
    const double roll = std::clamp(m_roll.value(), 0.0, 1.2);
    if (roll >= 1.0 || m_previous.isEmpty()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QRect box = contentsRect();
    const qreal travel = box.height() * 0.6 * (m_upward ? 1.0 : -1.0);
    const int flags = int(alignment().toInt()) | Qt::TextSingleLine;
    painter.setOpacity(std::clamp(1.0 - roll, 0.0, 1.0));
    painter.drawText(QRectF(box).translated(0, -travel * roll), flags, m_previous);
    painter.setOpacity(std::clamp(roll, 0.0, 1.0));
    painter.drawText(QRectF(box).translated(0, travel * (1.0 - roll)), flags, text());
}
