#include "ui/theme/RollingLabel.h"

#include "ui/theme/TextRoll.h"

#include <QPainter>

#include <algorithm>

RollingLabel::RollingLabel(QWidget *parent, const MotionCurve &curve)
    : QLabel(parent), m_theme(this), m_roll(m_theme, [this] { update(); }, 1.0), m_curve(curve)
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
    m_roll.animate(1.0, m_curve);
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
    TextRoll::paint(painter, contentsRect(), int(alignment().toInt()) | Qt::TextSingleLine, m_previous, text(), roll,
                    m_upward);
}
