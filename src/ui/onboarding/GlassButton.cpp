/*
 * Paints a rounded, translucent button whose fixed size follows its text. The constructor fixes
 * the size policy and refuses focus, sizeHint() measures the text in the font paintEvent() draws
 * with, and currentFill() picks the fill from the pressed state.
 */
#include "ui/onboarding/GlassButton.h"

#include "ui/onboarding/OnboardingPalette.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

GlassButton::GlassButton(const QString &text, const OnboardingMetrics &metrics, QWidget *parent)
    : QAbstractButton(parent), m_metrics(metrics)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
}

QSize GlassButton::sizeHint() const
{
    const QFontMetricsF fm(m_metrics.font(14, QFont::Medium));
    // The 36 units added are 18 of room on either side of the text; rounding up keeps a fractional
    // width from clipping it.
    return QSize(int(std::ceil(fm.horizontalAdvance(text()) + m_metrics.px(36))), m_metrics.ipx(36));
}

QColor GlassButton::currentFill() const
{
    return OnboardingPalette::white(isDown() ? 0.16 : 0.10);
}

void GlassButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = m_metrics.px(9);
    const QRectF r = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(currentFill());
    painter.drawRoundedRect(r, radius, radius);
    painter.setPen(QPen(OnboardingPalette::white(0.12), 1.0));
    painter.setBrush(Qt::NoBrush);
    // Moved in by half a pixel so the one-pixel line, centred on its path, stays inside the
    // widget.
    painter.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.setFont(m_metrics.font(14, QFont::Medium));
    painter.setPen(OnboardingPalette::white(0.9));
    painter.drawText(r, Qt::AlignCenter, text());
}
