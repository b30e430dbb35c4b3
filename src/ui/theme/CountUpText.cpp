#include "ui/theme/CountUpText.h"

#include <QPainter>

CountUpText::CountUpText(Format format, QWidget *parent)
    : QWidget(parent)
    , m_theme(this)
    , m_shown(m_theme, [this] { update(); })
    , m_format(std::move(format))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(m_format(m_value));
}

double CountUpText::numberShown() const
{
    // Until it has been on screen it shows the starting point of its first count.
    if (!m_appeared)
        return m_theme.reduceMotion() ? m_value : 0.0;
    return m_shown.value();
}

QString CountUpText::text() const
{
    return m_pending.value_or(m_format(numberShown()));
}

void CountUpText::setValue(double value)
{
    if (value == m_value)
        return;
    m_value = value;
    setAccessibleName(m_format(value));
    updateGeometry();
    // While the number is not known it waits unseen; it counts up from 0 once it is.
    if (m_appeared && !m_pending)
        m_shown.animate(value, MotionCurve::easeOut(0.45));
    else
        update();
}

void CountUpText::setPendingText(const std::optional<QString> &text)
{
    if (text == m_pending)
        return;
    const bool wasPending = m_pending.has_value();
    m_pending = text;
    updateGeometry();
    update();
    if (wasPending && !m_pending && m_appeared)
        countFromZero();
}

void CountUpText::setTextColor(const QColor &color)
{
    m_color = color;
    update();
}

void CountUpText::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void CountUpText::showEvent(QShowEvent *)
{
    if (m_appeared)
        return;
    m_appeared = true;
    if (!m_pending)
        countFromZero();
}

void CountUpText::countFromZero()
{
    m_shown.set(m_theme.reduceMotion() ? m_value : 0.0);
    m_shown.animate(m_value, MotionCurve::easeOut(0.8));
}

QSize CountUpText::sizeHint() const
{
    // Wide enough for the final text and for where a count starts, so nothing is cut while it runs.
    const QFontMetrics metrics = fontMetrics();
    const int width = std::max({metrics.horizontalAdvance(m_format(m_value)),
                                metrics.horizontalAdvance(m_format(m_shown.value())),
                                metrics.horizontalAdvance(m_format(0)),
                                m_pending ? metrics.horizontalAdvance(*m_pending) : 0});
    return {width + 2, metrics.height()};
}

QSize CountUpText::minimumSizeHint() const
{
    return sizeHint();
}

void CountUpText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(m_color.value_or(palette().color(QPalette::WindowText)));
    painter.drawText(rect(), int(m_alignment) | Qt::TextSingleLine, text());
}
