/*
 * Paints a widget's picture faded, shifted and scaled without touching its layout. The setters
 * store values and ask for a repaint; boundingRectFor announces the area that draw then paints, so
 * a change to the geometry of one must be made in the other.
 */
#include "ui/theme/MotionEffect.h"

#include <QPainter>

MotionEffect::MotionEffect(QObject *parent) : QGraphicsEffect(parent) {}

void MotionEffect::set(double opacity, qreal offset, double scale)
{
    if (opacity == m_opacity && offset == m_offset && scale == m_scale)
        return;
    // Opacity alone leaves the painted area as it was.
    const bool moved = offset != m_offset || scale != m_scale;
    m_opacity = opacity;
    m_offset = offset;
    m_scale = scale;
    if (moved)
        updateBoundingRect();
    update();
}

void MotionEffect::setClipped(bool clipped)
{
    if (clipped == m_clipped)
        return;
    m_clipped = clipped;
    updateBoundingRect();
    update();
}

QRectF MotionEffect::boundingRectFor(const QRectF &rect) const
{
    if (m_clipped)
        return rect;
    const QPointF centre = rect.center();
    const QRectF scaled(centre.x() - rect.width() * m_scale / 2, centre.y() - rect.height() * m_scale / 2,
                        rect.width() * m_scale, rect.height() * m_scale);
    // A 100 by 40 rect at the origin, with scale 0.5 and offset 10, puts a 50 by 20 picture at
    // (25, 20); the union still covers the resting place.
    return rect.united(scaled.translated(0, m_offset));
}

void MotionEffect::draw(QPainter *painter)
{
    if (m_opacity >= 1 && m_offset == 0 && m_scale == 1) {
        drawSource(painter);
        return;
    }
    if (m_opacity <= 0)
        return;
    QPoint origin;
    const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &origin, QGraphicsEffect::NoPad);
    const QRectF place(QPointF(origin), QSizeF(picture.size()) / picture.devicePixelRatio());
    painter->save();
    if (m_clipped)
        painter->setClipRect(place, Qt::IntersectClip);
    painter->setOpacity(painter->opacity() * m_opacity);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, m_scale != 1);
    painter->translate(place.center() + QPointF(0, m_offset));
    painter->scale(m_scale, m_scale);
    painter->translate(-place.center());
    painter->drawPixmap(place.topLeft(), picture);
    painter->restore();
}
