/*
 * Paints a flat bar whose accent-coloured part covers the given fraction of the width. setFraction
 * stores the value, updates the description for assistive tools and schedules the repaint.
 */
#include "ui/onboarding/ProgressTrack.h"

#include "app/onboarding/OnboardingTexts.h"
#include "ui/onboarding/OnboardingPalette.h"

#include <QPainter>
#include <QPainterPath>

ProgressTrack::ProgressTrack(const OnboardingMetrics &metrics, bool dark, QWidget *parent)
    : QWidget(parent), m_metrics(metrics), m_dark(dark)
{
    // At least one pixel, so the bar does not vanish at small scales.
    setFixedHeight(std::max(1, metrics.ipx(3)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Progress"));
    // Gives the accessible description a value from the start.
    setFraction(0);
}

void ProgressTrack::setFraction(double fraction)
{
    // Stored as given, so callers pass a value from 0 to 1.
    m_fraction = fraction;
    setAccessibleDescription(OnboardingTexts::percentText(fraction));
    update();
}

void ProgressTrack::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), m_dark ? OnboardingPalette::white(0.06) : OnboardingPalette::black(0.06));
    // At 0.4, a track 400 wide is filled to 160.
    const qreal width = this->width() * m_fraction;
    if (width <= 0)
        return;
    const qreal r = m_metrics.px(2);
    QPainterPath fill;
    fill.moveTo(0, 0);
    fill.lineTo(width - r, 0);
    // Only the leading end is rounded; the left end stays square against the edge.
    fill.quadTo(width, 0, width, r);
    fill.lineTo(width, height() - r);
    fill.quadTo(width, height(), width - r, height());
    fill.lineTo(0, height());
    fill.closeSubpath();
    painter.fillPath(fill, OnboardingPalette::accent());
}
