/*
 * Draws a capsule-shaped progress bar with a band of light running over its fill. A new fraction,
 * a resize or a theme change goes through retarget, which sends m_fill towards a width in pixels;
 * m_fill's callback repaints and has updateSweep decide again whether m_sweep runs. paintEvent
 * draws from the present values of both.
 */
#include "ui/theme/ShimmerProgressBar.h"

#include "ui/theme/SystemColors.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

ShimmerProgressBar::ShimmerProgressBar(QWidget *parent)
    : QWidget(parent)
    , m_theme(this, [this] {
        retarget();
        updateSweep();
    })
    , m_fill(m_theme, [this] {
        update();
        updateSweep();
    })
    , m_sweep(m_theme, [this] { update(); }, [this] { m_sweep.setRunning(false); })
{
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize ShimmerProgressBar::sizeHint() const
{
    return {140, barHeight};
}

QSize ShimmerProgressBar::minimumSizeHint() const
{
    return {barHeight, barHeight};
}

// A fill that has begun is at least as wide as it is high, so its ends stay round: 0.01 of 200
// gives 2, raised to the height. Fractions above 1 count as 1; NaN, infinities and negatives give
// 0.
double ShimmerProgressBar::fillWidth(double fraction, double width, double height)
{
    if (!std::isfinite(fraction) || fraction <= 0)
        return 0;
    return std::max(width * std::min(fraction, 1.0), height);
}

double ShimmerProgressBar::bandWidth(double fillWidth)
{
    return std::clamp(fillWidth * 0.35, 40.0, 120.0);
}

double ShimmerProgressBar::bandOffset(double time, double fillWidth)
{
    const double band = bandWidth(fillWidth);
    // The band's left edge goes from one band before the fill to one band past its end: for a fill
    // of 200 the band is 70, and the edge runs from -70 up to 270.
    const double travel = fillWidth + 2 * band;
    double phase = std::fmod(time, sweepPeriod) / sweepPeriod;
    // fmod keeps the sign of a negative time.
    if (phase < 0)
        phase += 1;
    return phase * travel - band;
}

void ShimmerProgressBar::setFraction(double fraction)
{
    // NaN never equals itself, so two in a row need a test of their own.
    if (fraction == m_fraction || (std::isnan(fraction) && std::isnan(m_fraction)))
        return;
    m_fraction = fraction;
    retarget();
}

void ShimmerProgressBar::setShimmering(bool on)
{
    if (on == m_shimmering)
        return;
    m_shimmering = on;
    updateSweep();
    update();
}

void ShimmerProgressBar::retarget()
{
    const double target = fillWidth(m_fraction, width(), barHeight);
    if (target == m_fill.target())
        return;
    // A bar coming on screen shows its fill at once; from then on every change glides.
    m_fill.moveTo(target, m_appeared, MotionCurve::easeOut(0.4));
}

bool ShimmerProgressBar::sweepWanted() const
{
    // The shown width counts here, not the target: a bar gliding back to zero can shimmer until it
    // is empty.
    return m_shimmering && !m_theme.reduceMotion() && !m_theme.theme().isPlain && isVisible()
           && m_fill.value() > 0;
}

void ShimmerProgressBar::updateSweep()
{
    m_sweep.setRunning(sweepWanted());
}

void ShimmerProgressBar::resizeEvent(QResizeEvent *)
{
    retarget();
}

void ShimmerProgressBar::showEvent(QShowEvent *)
{
    if (!m_appeared) {
        // Hiding does not clear m_appeared, so the fill is set without a glide on the first show
        // only.
        m_fill.set(fillWidth(m_fraction, width(), barHeight));
        m_appeared = true;
    }
    updateSweep();
}

void ShimmerProgressBar::hideEvent(QHideEvent *)
{
    m_sweep.setRunning(false);
}

void ShimmerProgressBar::paintEvent(QPaintEvent *)
{
    const ResolvedTheme &theme = m_theme.theme();
    const qreal h = barHeight;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    painter.setBrush(SystemColors::primary(theme.isDark, 0.09));
    painter.drawRoundedRect(QRectF(0, 0, width(), h), h / 2, h / 2);

    const qreal fill = m_fill.value();
    if (fill <= 0)
        return;
    const QRectF fillRect(0, 0, fill, h);
    QPainterPath capsule;
    capsule.addRoundedRect(fillRect, h / 2, h / 2);
    if (theme.isPlain) {
        painter.fillPath(capsule, theme.accent());
        return;
    }
    QLinearGradient gradient(fillRect.topLeft(), fillRect.topRight());
    setEvenStops(gradient, theme.progressColors());
    painter.fillPath(capsule, gradient);

    if (!m_sweep.isRunning())
        return;
    const qreal band = bandWidth(fill);
    const qreal x = bandOffset(m_sweep.time(), fill);
    QLinearGradient highlight(QPointF(x, 0), QPointF(x + band, 0));
    highlight.setColorAt(0, QColor(255, 255, 255, 0));
    highlight.setColorAt(0.5, QColor(255, 255, 255, 115));
    highlight.setColorAt(1, QColor(255, 255, 255, 0));
    // The band can start left of the fill and end beyond it; the clip keeps the light inside the
    // capsule.
    painter.setClipPath(capsule);
    painter.fillRect(QRectF(x, 0, band, h), highlight);
}
