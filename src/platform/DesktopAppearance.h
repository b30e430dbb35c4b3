#pragma once

#include <QtGlobal>

#include <optional>

// What the desktop says about how applications should look: the facts a theme is resolved from, apart from the
// user's own choices in Orvel. Every field has the value a desktop without any preference would give.
struct DesktopAppearance
{
    enum class ColorScheme { noPreference, dark, light };

    ColorScheme colorScheme = ColorScheme::noPreference;
    // The accent colour as 0xRRGGBB, when the desktop names one.
    std::optional<quint32> accent;
    bool highContrast = false;
    bool reducedMotion = false;
    bool reducedTransparency = false;

    friend bool operator==(const DesktopAppearance &, const DesktopAppearance &) = default;
};

namespace DesktopAppearanceValues {

// The desktop's colour-scheme number: 1 prefers dark, 2 prefers light; anything else, no preference.
DesktopAppearance::ColorScheme colorScheme(quint32 value);
// An accent given as red, green and blue from 0 to 1 in sRGB. A channel outside that range (or not a number) means
// the desktop has no accent; each channel becomes c × 255 rounded to the nearest whole number, halves away from zero.
std::optional<quint32> accent(double red, double green, double blue);

} // namespace DesktopAppearanceValues
