/*
 * Paints a rounded panel behind a vertical layout that callers fill through content(). The
 * constructor sets padding and spacing from the metrics, and fill() and border() choose the
 * colours for the light or dark look.
 */
#include "ui/onboarding/OnboardingCard.h"

#include "ui/onboarding/OnboardingPalette.h"

#include <QPainter>
#include <QPainterPath>

OnboardingCard::OnboardingCard(const OnboardingMetrics &metrics, bool dark, qreal padding, qreal spacing,
                               QWidget *parent)
    : QWidget(parent), m_metrics(metrics), m_dark(dark), m_layout(new QVBoxLayout(this))
{
    const int p = metrics.ipx(padding);
    m_layout->setContentsMargins(p, p, p, p);
    m_layout->setSpacing(metrics.ipx(spacing));
    // Content keeps to the top when the card is taller than it needs.
    m_layout->setAlignment(Qt::AlignTop);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QColor OnboardingCard::fill() const
{
    return m_dark ? OnboardingPalette::white(0.045) : OnboardingPalette::white(1.0);
}

QColor OnboardingCard::border() const
{
    return m_dark ? OnboardingPalette::white(0.08) : OnboardingPalette::black(0.08);
}

void OnboardingCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = m_metrics.px(10);
    const QRectF outer = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill());
    painter.drawRoundedRect(outer, radius, radius);
    painter.setPen(QPen(border(), 1.0));
    painter.setBrush(Qt::NoBrush);
    // The hairline runs half a pixel inside the edge; on the edge itself, half its width would be
    // cut off.
    painter.drawRoundedRect(outer.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}
