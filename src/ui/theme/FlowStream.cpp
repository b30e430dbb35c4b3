/*
 * Computes a row of dots purely from clock time, so no state is kept per dot. The frame loop asks
 * for a repaint on each frame, and paintEvent works out every dot again from the loop's latest
 * time. The setters and the show event go through updateLoop, which runs the loop only while there
 * is something to draw and the widget is visible.
 */
#include "ui/theme/FlowStream.h"

#include "ui/theme/ThemeMath.h"

#include <QPainter>

#include <cmath>
#include <numbers>

FlowStream::FlowStream(QWidget *parent)
    : QWidget(parent)
    , m_theme(this)
    , m_loop(m_theme, [this] { update(); })
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

FlowStream::Dot FlowStream::dot(int index, int count, double time, double period, const QSizeF &size)
{
    // Dots are spaced by index / count and cross the strip once per period. Dot 1 of 4 at time
    // 1.65 with period 1.1 has p = 0.25 + 1.5 = 1.75, so phase 0.75: on a width of 32 it sits at x
    // = 24, with opacity about 0.71 and radius about 2.45.
    const double p = double(index) / double(count) + time / period;
    const double phase = p - std::trunc(p);
    const double rise = std::sin(std::numbers::pi * phase);
    return {QPointF(size.width() * phase, size.height() * 0.5), 1.6 + 1.2 * rise, rise, phase};
}

Rgb FlowStream::dotColor(const ResolvedTheme &theme, double phase)
{
    return theme.isPlain ? theme.accentHex() : ThemeMath::sweep(theme.progressStops(), phase);
}

void FlowStream::setDotCount(int count)
{
    m_dotCount = count;
    updateLoop();
    update();
}

void FlowStream::setPeriod(double seconds)
{
    m_period = seconds;
    updateLoop();
    update();
}

void FlowStream::setOpacity(double opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    updateLoop();
    update();
}

void FlowStream::showTime(double time)
{
    // The loop stops first, because its next frame would overwrite the chosen time.
    m_loop.setRunning(false);
    m_loop.setTime(time);
    update();
}

bool FlowStream::draws() const
{
    // dot() divides by the period, so zero and infinite values must not reach it.
    return m_dotCount > 0 && m_period > 0 && std::isfinite(m_period) && m_opacity > 0;
}

void FlowStream::updateLoop()
{
    m_loop.setRunning(draws() && isVisible());
}

void FlowStream::showEvent(QShowEvent *)
{
    updateLoop();
}

void FlowStream::hideEvent(QHideEvent *)
{
    m_loop.setRunning(false);
}

void FlowStream::paintEvent(QPaintEvent *)
{
    if (!draws())
        return;
    const ResolvedTheme &theme = m_theme.theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < m_dotCount; ++i) {
        const Dot d = dot(i, m_dotCount, m_loop.time(), m_period, size());
        painter.setOpacity(d.opacity * m_opacity);
        painter.setBrush(hexColor(dotColor(theme, d.phase)));
        painter.drawEllipse(d.center, d.radius, d.radius);
    }
}
