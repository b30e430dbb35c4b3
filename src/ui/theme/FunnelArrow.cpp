/*
 * Draws a chevron whose look follows two animated amounts, with a FlowStream child lying over it.
 * m_litAmount mixes the chevron's colour towards the accent, while m_flowAmount dims the chevron
 * and brightens the stream by the same value, so the two cross-fade. Changes from setFlowing and
 * from the theme callback both end in followFlow, which picks the target.
 */
#include "ui/theme/FunnelArrow.h"

#include "ui/theme/FlowStream.h"
#include "ui/theme/Symbol.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/ThemeAccessibility.h"

#include <QPainter>

namespace {

QColor blend(const QColor &a, const QColor &b, double t)
{
    const auto mix = [t](float x, float y) { return x + (y - x) * float(t); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
                            mix(a.alphaF(), b.alphaF()));
}

} // namespace

FunnelArrow::FunnelArrow(bool lit, bool flowing, QWidget *parent)
    : QWidget(parent)
    , m_theme(this, [this] { followFlow(false); })
    , m_litAmount(m_theme, [this] { update(); }, lit ? 1.0 : 0.0)
    , m_flowAmount(m_theme, [this] {
        // m_stream is constructed after m_flowAmount, so this callback must not run before the
        // stream exists. Hiding the stream at 0 also stops its frame loop through its hide event.
        m_stream->setOpacity(m_flowAmount.value());
        m_stream->setVisible(m_flowAmount.value() > 0);
        update();
    })
    , m_stream(new FlowStream(this))
    , m_lit(lit)
    , m_flowing(flowing)
{
    ThemeAccessibility::install();
    setFixedWidth(columnWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_stream->setDotCount(4);
    m_stream->setPeriod(1.1);
    m_stream->setOpacity(0);
    m_stream->hide();
    placeStream();
    // An arrow created as flowing shows its dots at once instead of fading them in, provided
    // motion is allowed.
    followFlow(false);
}

bool FunnelArrow::flowShows() const
{
    return m_flowing && !m_theme.reduceMotion();
}

void FunnelArrow::setLit(bool lit)
{
    if (lit == m_lit)
        return;
    m_lit = lit;
    m_litAmount.animate(lit ? 1.0 : 0.0, MotionCurve::easeInOut(0.3));
}

void FunnelArrow::setFlowing(bool flowing)
{
    if (flowing == m_flowing)
        return;
    m_flowing = flowing;
    followFlow(true);
}

void FunnelArrow::followFlow(bool animated)
{
    const double target = flowShows() ? 1.0 : 0.0;
    // The comparison is with the target, not the current value, so a repeated call does not
    // restart a fade under way.
    if (target == m_flowAmount.target())
        return;
    // The dots fade in and out; with reduced motion they are simply gone.
    if (animated && !m_theme.reduceMotion())
        m_flowAmount.fade(target, MotionCurve::easeInOut(0.3));
    else
        m_flowAmount.set(target);
}

void FunnelArrow::resizeEvent(QResizeEvent *)
{
    placeStream();
}

void FunnelArrow::placeStream()
{
    // In a column 28 by 40 the stream of 32 by 12 lands at (-2, 14). It reaches 2 past each side,
    // where the dots are faint.
    m_stream->setGeometry(QRect(QPoint((width() - streamSize.width()) / 2, (height() - streamSize.height()) / 2),
                                streamSize));
}

void FunnelArrow::paintEvent(QPaintEvent *)
{
    const ResolvedTheme &theme = m_theme.theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The chevron's opacity falls from 1 without flow to 0.3 at full flow; halfway through the
    // fade it is 0.65.
    painter.setOpacity(1.0 - 0.7 * m_flowAmount.value());
    const QColor color = blend(SystemColors::tertiary(theme.isDark), theme.accent(), m_litAmount.value());
    Symbol::paint(painter, QRectF(rect()), QStringLiteral("chevron.right"), color, 30);
}
