/*
 * Paints a short text in a capsule, in a neutral or a green variant. The variant selects font
 * size, text colour and fill, and sizeHint() measures with the same chipFont() that paintEvent()
 * draws with.
 */
#include "ui/onboarding/OnboardingChip.h"

#include "ui/onboarding/OnboardingPalette.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

OnboardingChip::OnboardingChip(const QString &text, bool green, const OnboardingMetrics &metrics, bool dark,
                               QWidget *parent)
    : QWidget(parent), m_text(text), m_green(green), m_metrics(metrics), m_dark(dark)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

QFont OnboardingChip::chipFont() const
{
    return m_metrics.font(m_green ? 10 : 11, QFont::Medium);
}

QColor OnboardingChip::textColor() const
{
    return m_green ? OnboardingPalette{m_dark}.greenText() : OnboardingPalette{m_dark}.secondaryText();
}

QColor OnboardingChip::fill() const
{
    if (m_green) {
        QColor green = OnboardingPalette::systemGreen();
        // The green is laid on at 14 percent, so the page shows through it.
        green.setAlphaF(0.14f);
        return green;
    }
    return m_dark ? OnboardingPalette::white(0.08) : OnboardingPalette::black(0.06);
}

QSize OnboardingChip::sizeHint() const
{
    const QFontMetricsF fm(chipFont());
    return QSize(int(std::ceil(fm.horizontalAdvance(m_text) + m_metrics.px(14))),
                 int(std::ceil(fm.height() + m_metrics.px(4))));
}

void OnboardingChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill());
    // A radius of half the height makes the ends semicircles: 9 for a chip 18 high.
    painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    painter.setFont(chipFont());
    // The contrast is judged against the fill as it looks on the page, since the fill alone is
    // translucent. The colour drawn can therefore differ from textColor().
    painter.setPen(OnboardingPalette::readable(textColor(), OnboardingPalette{m_dark}.onPage(fill()),
                                               OnboardingPalette::smallTextOn(m_dark)));
    painter.drawText(r, Qt::AlignCenter, m_text);
}
