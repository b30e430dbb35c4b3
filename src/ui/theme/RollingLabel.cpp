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
    // Restarting from below at every value would keep a fast figure forever low and half drawn: a roll under way
    // keeps its course and its leaving text, and only what comes in is the newest.
    if (m_roll.isAnimating() && !m_previous.isEmpty()) {
        setText(text);
        return;
    }
    m_previous = this->text();
    m_upward = upward;
    setText(text);
    if (m_previous.isEmpty())
        return;
    m_roll.set(0.0);
    // Landed: the label may narrow to its text again.
    m_roll.animate(1.0, m_curve, [this] { updateGeometry(); });
}

QSize RollingLabel::rollingSize(QSize size) const
{
    if (!isRolling() || m_previous.isEmpty())
        return size;
    const QFontMetrics metrics(font());
    const int wider = metrics.horizontalAdvance(m_previous) - metrics.horizontalAdvance(text());
    if (wider > 0)
        size.setWidth(size.width() + wider);
    return size;
}

QSize RollingLabel::sizeHint() const
{
    return rollingSize(QLabel::sizeHint());
}

QSize RollingLabel::minimumSizeHint() const
{
    return rollingSize(QLabel::minimumSizeHint());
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
