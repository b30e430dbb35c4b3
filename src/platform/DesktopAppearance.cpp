/*
 * Maps raw desktop values to appearance values and keeps no state; an unknown scheme number
 * becomes no preference, and one unusable channel discards the whole accent.
 */
#include "platform/DesktopAppearance.h"

#include <cmath>

namespace DesktopAppearanceValues {

DesktopAppearance::ColorScheme colorScheme(quint32 value)
{
    switch (value) {
    case 1:
        return DesktopAppearance::ColorScheme::dark;
    case 2:
        return DesktopAppearance::ColorScheme::light;
    default:
        return DesktopAppearance::ColorScheme::noPreference;
    }
}

namespace {

std::optional<quint32> channel(double c)
{
    // `!(c >= 0)` also turns a NaN away.
    if (!(c >= 0.0) || c > 1.0)
        return std::nullopt;
    if (c >= 1.0)
        return 255;
    return quint32(std::round(c * 255.0));
}

} // namespace

std::optional<quint32> accent(double red, double green, double blue)
{
    const std::optional<quint32> r = channel(red), g = channel(green), b = channel(blue);
    if (!r || !g || !b)
        return std::nullopt;
    // Each channel is at most 255, so the shifted bytes never overlap: 1.0, 0.5, 0.0 become 255,
    // 128, 0 and pack to 0xFF8000.
    return *r << 16 | *g << 8 | *b;
}

} // namespace DesktopAppearanceValues
