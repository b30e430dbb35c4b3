/*
 * Computes neutral and status colours from a dark flag, without any stored state. Primary is white
 * or black, and the secondary, tertiary and separator colours are that same colour at falling
 * opacities, so they blend with what lies beneath; the rest are fixed values.
 */
#include "ui/theme/SystemColors.h"

namespace SystemColors {

namespace {

QColor withAlpha(QColor color, qreal opacity)
{
    // Opacities outside 0 to 1 are clamped, since setAlphaF accepts only that range.
    color.setAlphaF(float(qBound(0.0, opacity, 1.0)));
    return color;
}

} // namespace

QColor primary(bool dark, qreal opacity)
{
    return withAlpha(dark ? QColor(255, 255, 255) : QColor(0, 0, 0), opacity);
}

QColor secondary(bool dark)
{
    // At least 4.5:1 on the window, the panels and the buttons of either appearance: secondary text is still text.
    return primary(dark, dark ? 0.55 : 0.6);
}

QColor tertiary(bool dark)
{
    return primary(dark, dark ? 0.25 : 0.26);
}

QColor separator(bool dark)
{
    return primary(dark, dark ? 0.12 : 0.1);
}

QColor green(bool dark)
{
    return dark ? QColor(0x30, 0xD1, 0x58) : QColor(0x34, 0xC7, 0x59);
}

QColor orange(bool dark)
{
    return dark ? QColor(0xFF, 0x9F, 0x0A) : QColor(0xFF, 0x95, 0x00);
}

QColor red(bool dark)
{
    return dark ? QColor(0xFF, 0x45, 0x3A) : QColor(0xFF, 0x3B, 0x30);
}

QColor windowBackground(bool dark)
{
    return dark ? QColor(0x26, 0x26, 0x28) : QColor(0xEC, 0xEC, 0xEC);
}

QColor material(bool dark)
{
    // The alphas are out of 255: 140 is about 0.55 and 175 about 0.69.
    return dark ? QColor(0x3A, 0x3A, 0x3E, 140) : QColor(0xFF, 0xFF, 0xFF, 175);
}

QColor label(bool dark)
{
    return dark ? QColor(0xF2, 0xF2, 0xF7) : QColor(0x1D, 0x1D, 0x1F);
}

} // namespace SystemColors
