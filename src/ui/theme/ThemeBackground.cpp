/*
 * Paints a solid base over the whole widget and then, when the theme gives wash colours, a
 * gradient from corner to corner. The theme is read again at every paint.
 */
#include "ui/theme/ThemeBackground.h"

#include "ui/theme/SystemColors.h"

#include <QPainter>

ThemeBackground::ThemeBackground(QWidget *parent)
    : QWidget(parent)
    , m_theme(this)
{
    // Each paint fills the entire rectangle, so Qt need not clear it first; a gap would show old
    // pixels.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

QColor ThemeBackground::baseColor(const ResolvedTheme &theme)
{
    if (theme.isDark && theme.palette.wash.isEmpty())
        return hexColor(darkDefaultBackground);
    return SystemColors::windowBackground(theme.isDark);
}

void ThemeBackground::paintEvent(QPaintEvent *)
{
    const ResolvedTheme &theme = m_theme.theme();
    QPainter painter(this);
    painter.fillRect(rect(), baseColor(theme));
    if (const auto washes = theme.washColors()) {
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        QList<QColor> colors;
        for (const ResolvedTheme::Wash &wash : *washes)
            colors.append(hexColor(wash.rgb, wash.opacity));
        setEvenStops(gradient, colors);
        painter.fillRect(rect(), gradient);
    }
}
