/*
 * Paints a disc with a tick on it, driven by two motion values that start together on the first
 * show: one scales the disc, the other sets how much of the tick is drawn. Each step of either
 * repaints the widget, and painting reads both afresh.
 */
#include "ui/theme/DrawnCheckmark.h"

#include "ui/theme/CheckmarkShape.h"
#include "ui/theme/MotionTuning.h"
#include "ui/theme/ResolvedTheme.h"

#include <QPainter>

DrawnCheckmark::DrawnCheckmark(const QBrush &fill, const QColor &tick, qreal size, QWidget *parent)
    : QWidget(parent)
    , m_theme(this)
    , m_pop(m_theme, [this] { update(); }, 0.6)
    , m_drawn(m_theme, [this] { update(); }, 0.0)
    , m_fill(fill)
    , m_tick(tick)
    , m_size(size)
{
    const int side = qCeil(size);
    setFixedSize(side, side);
}

QBrush DrawnCheckmark::gradientFill(const QList<QColor> &colors)
{
    QLinearGradient gradient(0, 0, 1, 1);
    // Coordinates from 0 to 1 refer to the painted shape's bounds, so one brush fits a disc of
    // whatever size.
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    setEvenStops(gradient, colors);
    return gradient;
}

QRectF DrawnCheckmark::tickRect(qreal size)
{
    const qreal inset = 0.29 * size;
    return QRectF(0, 0, size, size).adjusted(inset, inset, -inset, -inset);
}

void DrawnCheckmark::showEvent(QShowEvent *)
{
    if (m_started)
        return;
    m_started = true;
    if (m_theme.reduceMotion()) {
        m_pop.set(1.0);
        m_drawn.set(1.0);
        return;
    }
    m_pop.animate(1.0, MotionCurve::springy(MotionTuning::checkPop));
    m_drawn.animate(1.0, MotionCurve::easeOut(0.4, 0.22));
}

void DrawnCheckmark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(0, 0, m_size, m_size);
    // Asked again at each paint, so reduced motion switched on halfway shows the finished mark at
    // once.
    const bool still = m_theme.reduceMotion();

    painter.save();
    const qreal scale = still ? 1.0 : m_pop.value();
    // Moving the origin to the centre and back makes the disc grow from its middle; the restore
    // below keeps the tick out of this scaling.
    painter.translate(frame.center());
    painter.scale(scale, scale);
    painter.translate(-frame.center());
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill);
    painter.drawEllipse(frame);
    painter.restore();

    const double drawn = still ? 1.0 : m_drawn.value();
    if (drawn <= 0)
        return;
    QPen pen(m_tick, tickWidth(m_size), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(CheckmarkShape::trimmed(tickRect(m_size), drawn));
}
