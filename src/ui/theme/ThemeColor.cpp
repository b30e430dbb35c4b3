/*
 * Unpacks colour numbers into drawable colours: 0x34C759 becomes red 52, green 199 and blue 89,
 * with the opacity clamped to 0 to 1.
 */
#include "ui/theme/ThemeColor.h"

QColor hexColor(Rgb rgb, qreal opacity)
{
    QColor color(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF));
    color.setAlphaF(float(qBound(0.0, opacity, 1.0)));
    return color;
}

QList<QColor> hexColors(const RgbList &stops)
{
    QList<QColor> colors;
    colors.reserve(stops.size());
    for (Rgb stop : stops)
        colors.append(hexColor(stop));
    return colors;
}
