#include "ui/theme/CompletionBurst.h"

#include "ui/theme/Easing.h"

#include <QPainter>

CompletionBurst::CompletionBurst(const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_theme(this)
    , m_fired(m_theme, [this] { update(); })
    , m_color(color)
{
    setFixedSize(extent, extent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

CompletionBurst::Pose CompletionBurst::pose(double progress)
{
    const auto lerp = [progress](double from, double to) { return from + (to - from) * progress; };
    return {lerp(0.55, 0), lerp(3, 0.5), lerp(0.7, 2.1), lerp(8, 4), lerp(14, 32), lerp(0.9, 0)};
}

void CompletionBurst::showEvent(QShowEvent *)
{
    // The animation sets the final pose once; a burst shown again keeps it and stays invisible.
    if (m_started)
        return;
    m_started = true;
    // The curve lives in the motion value: the pose is a straight line of its eased progress.
    m_fired.animate(1.0, MotionCurve::easeOut(0.75, 0.1));
}

void CompletionBurst::paintEvent(QPaintEvent *)
{
    const Pose p = pose(m_fired.value());
    if (p.ringOpacity <= 0 && p.particleOpacity <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);

    // The ring: the circle inscribed in the frame, stroked, then scaled with its stroke.
    painter.save();
    painter.scale(p.ringScale, p.ringScale);
    QColor ring = m_color;
    ring.setAlphaF(float(m_color.alphaF() * p.ringOpacity));
    QPen pen(ring, p.ringWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(0, 0), frameSize / 2.0, frameSize / 2.0);
    painter.restore();

    painter.setPen(Qt::NoPen);
    QColor particle = m_color;
    particle.setAlphaF(float(m_color.alphaF() * p.particleOpacity));
    painter.setBrush(particle);
    for (int i = 0; i < 8; ++i) {
        painter.save();
        painter.rotate(particleAngle(i));
        const QRectF capsule(-1.5, -p.particleDistance - p.particleLength / 2, 3, p.particleLength);
        painter.drawRoundedRect(capsule, 1.5, 1.5);
        painter.restore();
    }
}
