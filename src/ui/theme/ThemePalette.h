#pragma once

#include "stores/SettingsEnums.h"
#include "ui/theme/ThemeColor.h"

#include <QString>

#include <array>

// One of the six fixed colour themes: every colour it needs for a light and for a dark colour scheme. Constant data;
// what views paint is derived from it by ResolvedTheme. The settings store the theme by ThemeID's raw text.
struct ThemePalette
{
    ThemeID id = ThemeID::standard;
    QString name;
    RgbList wash; // the window background's wash, four colours; empty for the Default palette
    RgbList button;
    RgbList buttonDark;
    Rgb buttonText = 0;
    Rgb buttonTextDark = 0;
    Rgb solid = 0;
    Rgb solidDark = 0;
    RgbList progress;
    RgbList progressDark;
    Rgb glow = 0;
    Rgb glowDark = 0;
    Rgb accentLight = 0;
    Rgb accentDark = 0;
    Rgb accentLightHighContrast = 0;
    Rgb accentDarkHighContrast = 0;
    Rgb onAccentLight = 0;
    Rgb onAccentDark = 0;
    RgbList gaugeLight;
    RgbList gaugeDark;

    friend bool operator==(const ThemePalette &, const ThemePalette &) = default;

    // The opacities of the four wash colours.
    static constexpr std::array<double, 4> washOpacityLight{0.05, 0.045, 0.05, 0.07};
    static constexpr std::array<double, 4> washOpacityDark{0.12, 0.05, 0.03, 0.045};

    static const ThemePalette &standard();
    static const ThemePalette &aurora();
    static const ThemePalette &ocean();
    static const ThemePalette &twilight();
    static const ThemePalette &ember();
    static const ThemePalette &forest();

    // Default, Aurora, Ocean, Twilight, Ember, Forest: the order the settings show them in.
    static const QList<ThemePalette> &all();
    // The palette of an id; the Default palette for an id that has none.
    static const ThemePalette &palette(ThemeID id);
};
