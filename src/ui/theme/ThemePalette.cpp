/*
 * Builds the six palettes from literal colours and looks them up by id. Default is filled in field
 * by field because its light and dark lists differ; the other five pass through makeThemed, which
 * copies their shared colours into both schemes. Each palette is a function-local static, built on
 * first use and constant from then on, so the references handed out stay good while the program
 * runs.
 */
#include "ui/theme/ThemePalette.h"

namespace {

ThemePalette makeStandard()
{
    ThemePalette p;
    p.id = ThemeID::standard;
    p.name = QStringLiteral("Default");
    // The accent's gradient, deepened where needed so that the white title reads at 4.5:1 all along it.
    p.button = {0x1675DB, 0x0071ED, 0x0071EB};
    p.buttonDark = {0x1E76D1, 0x0975E3, 0x0A75E2};
    p.buttonText = 0xFFFFFF;
    p.buttonTextDark = 0xFFFFFF;
    p.solid = 0x0040DD;
    p.solidDark = 0x0040DD;
    p.progress = {0x0062CC, 0x007AFF, 0x4DA2FF};
    p.progressDark = {0x0A84FF, 0x47A3FF, 0x85C2FF};
    p.glow = 0x007AFF;
    p.glowDark = 0x0A84FF;
    p.accentLight = 0x007AFF;
    p.accentDark = 0x0A84FF;
    // High contrast pushes the accent further in each scheme: darker than accentLight here,
    // lighter than accentDark below.
    p.accentLightHighContrast = 0x004FA6;
    p.accentDarkHighContrast = 0x6CB5FF;
    p.onAccentLight = 0xFFFFFF;
    p.onAccentDark = 0xFFFFFF;
    // The gauges repeat the first two progress colours of their scheme as separate literals, so a
    // change to one list does not reach the other.
    p.gaugeLight = {0x0062CC, 0x007AFF};
    p.gaugeDark = {0x0A84FF, 0x47A3FF};
    return p;
}

// The themed palettes keep one button list and one progress list for both colour schemes, stored twice.
struct Themed
{
    // The palettes fill these fields by position, so their order is part of the data: swapping two
    // neighbours of the same type, such as solid and glow, still compiles but moves every themed
    // palette's colours.
    ThemeID id;
    const char *name;
    RgbList wash, button;
    Rgb solid, glow, accentLight, accentDark, accentLightHighContrast, accentDarkHighContrast;
    RgbList progress, gaugeLight, gaugeDark;
};

ThemePalette makeThemed(const Themed &t)
{
    ThemePalette p;
    p.id = t.id;
    p.name = QString::fromUtf8(t.name);
    p.wash = t.wash;
    p.button = t.button;
    p.buttonDark = t.button;
    p.buttonText = 0xFFFFFF;
    p.buttonTextDark = 0xFFFFFF;
    p.solid = t.solid;
    p.solidDark = t.solid;
    p.progress = t.progress;
    p.progressDark = t.progress;
    p.glow = t.glow;
    p.glowDark = t.glow;
    p.accentLight = t.accentLight;
    p.accentDark = t.accentDark;
    p.accentLightHighContrast = t.accentLightHighContrast;
    p.accentDarkHighContrast = t.accentDarkHighContrast;
    p.onAccentLight = 0xFFFFFF;
    p.onAccentDark = 0xFFFFFF;
    p.gaugeLight = t.gaugeLight;
    p.gaugeDark = t.gaugeDark;
    return p;
}

} // namespace

const ThemePalette &ThemePalette::standard()
{
    static const ThemePalette palette = makeStandard();
    return palette;
}

const ThemePalette &ThemePalette::aurora()
{
    // After the wash and button lists, the six single colours follow Themed's order: solid
    // 0x0B5555, glow 0x14A89A, accents 0x0E7A6E and 0x5FD3B5, then their high-contrast forms
    // 0x064F47 and 0x9DEBD6.
    static const ThemePalette palette = makeThemed({
        ThemeID::aurora, "Aurora",
        {0x0E7C7B, 0x2BB673, 0x6A4BC4, 0x9B7BF0}, {0x0B6B6B, 0x1C7451, 0x6247C2},
        0x0B5555, 0x14A89A, 0x0E7A6E, 0x5FD3B5, 0x064F47, 0x9DEBD6,
        {0x14A89A, 0x3CCB7F, 0x8B6CF0}, {0x0B6B6B, 0x1C7451}, {0x14A89A, 0x6A4BC4},
    });
    return palette;
}

const ThemePalette &ThemePalette::ocean()
{
    static const ThemePalette palette = makeThemed({
        ThemeID::ocean, "Ocean",
        {0x0B1F4D, 0x1E4FA8, 0x2A86D6, 0x39C6E6}, {0x14306E, 0x1D56B5, 0x11709C},
        0x12306E, 0x1E6FD8, 0x1D5FC4, 0x5AB6F0, 0x103E8A, 0xA3D8FA,
        {0x1E5FD0, 0x2A96E6, 0x39CDE8}, {0x14306E, 0x1D56B5}, {0x1D6FD8, 0x2A96E6},
    });
    return palette;
}

const ThemePalette &ThemePalette::twilight()
{
    static const ThemePalette palette = makeThemed({
        ThemeID::twilight, "Twilight",
        {0x2A1E6B, 0x5B2C9E, 0x9B3AA8, 0xE0609E}, {0x3A2B8F, 0x6633A8, 0xA3347F},
        0x3A2B8F, 0x8A3CC0, 0x7036B8, 0xC59CF5, 0x4C2289, 0xE0CCFC,
        {0x6A3CC8, 0xB04AB8, 0xEE6AA8}, {0x3A2B8F, 0x6633A8}, {0x7A4AD8, 0xB04AB8},
    });
    return palette;
}

const ThemePalette &ThemePalette::ember()
{
    // The light gauge has a first colour of its own, 0x8A3A10, where the other themed palettes
    // reuse their first two button colours.
    static const ThemePalette palette = makeThemed({
        ThemeID::ember, "Ember",
        {0x6B1414, 0xB3261E, 0xE8622A, 0xF5A623}, {0x8A1C1C, 0xB02A17, 0xB5470E},
        0x7A1818, 0xD0401E, 0xB8380F, 0xF7934C, 0x7F240A, 0xFFC79A,
        {0xC8301E, 0xEE6A2A, 0xF7A934}, {0x8A3A10, 0xB5470E}, {0xD8742A, 0xF09A3A},
    });
    return palette;
}

const ThemePalette &ThemePalette::forest()
{
    static const ThemePalette palette = makeThemed({
        ThemeID::forest, "Forest",
        {0x0F3D2E, 0x1E7A50, 0x2FA866, 0xA6D65A}, {0x14503A, 0x1B6B44, 0x2D7533},
        0x14503A, 0x2A9A5E, 0x1E7A45, 0x6BD488, 0x0F5230, 0xA9EDB9,
        {0x1E8A55, 0x34B86A, 0xA6D65A}, {0x14503A, 0x1B6B44}, {0x2A9A5E, 0x5CC46E},
    });
    return palette;
}

const QList<ThemePalette> &ThemePalette::all()
{
    // The list holds copies, so palette(ThemeID::ocean) and ocean() are equal but at different
    // addresses; compare palettes by value or id. A palette left out of this list cannot be found
    // by its id, and palette() then answers with Default.
    static const QList<ThemePalette> palettes{standard(), aurora(), ocean(), twilight(), ember(), forest()};
    return palettes;
}

const ThemePalette &ThemePalette::palette(ThemeID id)
{
    for (const ThemePalette &candidate : all())
        if (candidate.id == id)
            return candidate;
    return standard();
}
