/*
 * Paints one symbol and overlays two independent motions on it: a pulse that changes its opacity
 * and a bounce that changes its scale. Both run on the theme watcher's clock and only ask for a
 * repaint; paintEvent() reads their current values. followMotion() is the one place that starts or
 * stops the pulse, so whatever affects it, whether the wish, the theme or visibility, ends there.
 */
#include "ui/main/SymbolIcon.h"

#include "ui/theme/MotionTuning.h"
#include "ui/theme/Symbol.h"

#include <QPainter>

#include <cmath>
#include <numbers>

// The bounce and the pulse are built on m_theme, so it must stay declared before them in the
// class.
SymbolIcon::SymbolIcon(const QString &symbolName, const QColor &color, qreal pixelSize, QWidget *parent)
    : QWidget(parent)
    , m_theme(this, [this] { followMotion(); })
    , m_bounce(m_theme, [this] { update(); }, 0)
    , m_pulse(m_theme, [this] { update(); })
    , m_symbol(symbolName)
    , m_color(color)
    , m_size(pixelSize)
{
    // Clicks and hovering go through to the widget beneath, such as the row that holds the icon.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolIcon::setSymbol(const QString &symbolName)
{
    if (symbolName == m_symbol)
        return;
    m_symbol = symbolName;
    update();
}

void SymbolIcon::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void SymbolIcon::setPulsing(bool on)
{
    m_wantsPulse = on;
    followMotion();
}

void SymbolIcon::followMotion()
{
    // Out of sight it costs no frames.
    m_pulse.setRunning(isPulsing() && isVisible());
    update();
}

void SymbolIcon::bounce(double delay)
{
    playBounce(m_bounce, delay);
}

// The second leg starts when the first ends and holds `offset` by reference, so the value must
// outlive the bounce. At its peak the scale is 1.22.
void SymbolIcon::playBounce(MotionValue &offset, double delay)
{
    // Up quickly, then back on a lively spring. With reduced motion both legs land at once, back at rest.
    offset.animate(0.22, MotionCurve::easeOut(0.12, delay),
                   [&offset] { offset.animate(0.0, MotionCurve::springy(MotionTuning::bounce)); });
}

double SymbolIcon::pulseOpacity() const
{
    if (!m_pulse.isRunning())
        return 1.0;
    // Fades to 35 % and back once per period.
    const double t = (m_pulse.time() - m_pulse.startTime()) / pulsePeriod;
    // The cosine starts at its top: full strength at 0 seconds, 0.35 at 0.6 and full again at 1.2,
    // with no jump between periods.
    return 0.35 + 0.65 * (0.5 + 0.5 * std::cos(2.0 * std::numbers::pi * t));
}

void SymbolIcon::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shown in another window, it pulses on that window's clock.
    followMotion();
}

void SymbolIcon::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    followMotion();
}

QSize SymbolIcon::sizeHint() const
{
    // A size of 16 gives a side of 18, one pixel of room on each edge.
    const int side = int(std::ceil(m_size)) + 2;
    return {side, side};
}

void SymbolIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = m_color;
    // Multiplied and not replaced, so a colour that is already translucent keeps its share: 0.5 at
    // the pulse's low point gives 0.175.
    color.setAlphaF(float(color.alphaF() * pulseOpacity()));
    const QRectF area = rect();
    // Scaling works from the origin, so the centre is moved there and back; otherwise the symbol
    // would drift as it grows.
    painter.translate(area.center());
    const double scale = bounceScale();
    painter.scale(scale, scale);
    painter.translate(-area.center());
    Symbol::paint(painter, area, m_symbol, color, m_size);
}
