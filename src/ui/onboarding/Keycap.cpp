/*
 * Paints a short text on a rounded, translucent plate sized to fit it. sizeHint() and paintEvent()
 * use the same font, so a change to one must be made in the other.
 */
#include "ui/onboarding/Keycap.h"

#include "ui/onboarding/OnboardingPalette.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

Keycap::Keycap(const QString &text, const OnboardingMetrics &metrics, QWidget *parent)
    : QWidget(parent), m_text(text), m_metrics(metrics)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

QSize Keycap::sizeHint() const
{
    const QFontMetricsF fm(m_metrics.font(11, QFont::Medium));
    // The padding is 7 units left and right and 2 above and below, rounded up to whole pixels.
    return QSize(int(std::ceil(fm.horizontalAdvance(m_text) + m_metrics.px(14))),
                 int(std::ceil(fm.height() + m_metrics.px(4))));
}

void Keycap::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = m_metrics.px(5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(OnboardingPalette::white(0.12));
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    painter.setFont(m_metrics.font(11, QFont::Medium));
    painter.setPen(OnboardingPalette::white(0.85));
    painter.drawText(QRectF(rect()), Qt::AlignCenter, m_text);
}
