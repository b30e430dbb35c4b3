/*
 * Checks the colours ResolvedTheme works out from a palette, a light or dark scheme, an optional
 * system accent and the plain and high-contrast flags. The helper below builds one value from
 * those inputs, and the tests compare its accessors with fixed hex values. They cover the default
 * palette with and without a system accent, the themed palettes, washes, equality and conversion
 * to QColor. The last test measures contrast ratios over combinations of palette, scheme and
 * accent.
 */
#include "ui/theme/ResolvedTheme.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/ThemeMath.h"

#include <gtest/gtest.h>

namespace {

ResolvedTheme theme(const ThemePalette &palette, bool dark, std::optional<Rgb> accent = std::nullopt,
                    bool highContrast = false, bool plain = false)
{
    // High contrast forces the plain flag on, so no call of this helper yields a high-contrast
    // value that is not plain; a test needing one has to set the field itself.
    return ResolvedTheme{palette, dark, plain || highContrast, highContrast, accent};
}

} // namespace

TEST(ResolvedTheme, TheDefaultPaletteFollowsTheSystemAccent)
{
    const auto dark = theme(ThemePalette::standard(), true, 0x007AFF);
    const auto light = theme(ThemePalette::standard(), false, 0x007AFF);
    EXPECT_EQ(dark.accentHex(), 0x007AFFu);
    EXPECT_EQ(light.accentHex(), 0x007AFFu);
    // Increased contrast moves the accent 0.4 of the way to white in dark and 0.35 of the way to
    // black in light: the green channel 0x7A (122) becomes 175 (0xAF) or 79 (0x4F).
    EXPECT_EQ(theme(ThemePalette::standard(), true, 0x007AFF, true).accentHex(), 0x66AFFFu);
    EXPECT_EQ(theme(ThemePalette::standard(), false, 0x007AFF, true).accentHex(), 0x004FA6u);

    // In dark, the stops are the accent mixed 0, 0.25 and 0.5 towards white, so red goes 0, 64,
    // 128. In light, they are the accent 0.2 towards black, the accent itself, and 0.3 towards
    // white.
    EXPECT_EQ(dark.progressStops(), (RgbList{0x007AFF, 0x409BFF, 0x80BDFF}));
    EXPECT_EQ(light.progressStops(), (RgbList{0x0062CC, 0x007AFF, 0x4DA2FF}));
    EXPECT_EQ(dark.buttonStops(), (RgbList{0x1775DE, 0x0071ED, 0x0070EB}));
    EXPECT_EQ(light.buttonStops(), (RgbList{0x1775DE, 0x0071ED, 0x0070EB}));
    // The gauge takes the first two progress stops of the same scheme.
    EXPECT_EQ(dark.gaugeStops(), (RgbList{0x007AFF, 0x409BFF}));
    EXPECT_EQ(light.gaugeStops(), (RgbList{0x0062CC, 0x007AFF}));
    EXPECT_EQ(dark.glow(), 0x007AFFu);
    EXPECT_EQ(dark.burst(), 0x409BFFu);

    // The button takes the accent as read, not the one adjusted for contrast.
    EXPECT_EQ(theme(ThemePalette::standard(), true, 0x007AFF, true).buttonStops(),
              (RgbList{0x1775DE, 0x0071ED, 0x0070EB}));
    // The progress stops do take the adjusted one.
    EXPECT_EQ(theme(ThemePalette::standard(), true, 0x007AFF, true).progressStops().constFirst(), 0x66AFFFu);
}

TEST(ResolvedTheme, WithoutASystemAccentThePalettesOwnColoursApply)
{
    // The same 0.4 step to white applies to the palette's own dark accent: 0x0A (10) becomes 108,
    // which is 0x6C.
    EXPECT_EQ(theme(ThemePalette::standard(), true, std::nullopt, true).accentHex(), 0x6CB5FFu);
    EXPECT_EQ(theme(ThemePalette::standard(), false).accentHex(), 0x007AFFu);
    EXPECT_EQ(theme(ThemePalette::standard(), true).accentHex(), 0x0A84FFu);
    // This equals the result for the system accent 0x007AFF, because the palette's own light
    // accent has that very value.
    EXPECT_EQ(theme(ThemePalette::standard(), false, std::nullopt, true).accentHex(), 0x004FA6u);
    EXPECT_EQ(theme(ThemePalette::standard(), true).glow(), 0x0A84FFu);
    EXPECT_EQ(theme(ThemePalette::standard(), true).progressStops(), ThemePalette::standard().progressDark);
    EXPECT_EQ(theme(ThemePalette::standard(), false).buttonStops(), ThemePalette::standard().button);
}

TEST(ResolvedTheme, ThemedPalettesIgnoreTheSystemAccent)
{
    const auto aurora = theme(ThemePalette::aurora(), false, 0xFF0000);
    // A themed palette's glow is a colour of its own; for the default palette it equals the
    // accent.
    EXPECT_EQ(aurora.glow(), 0x14A89Au);
    EXPECT_EQ(aurora.burst(), 0x3CCB7Fu);
    EXPECT_EQ(aurora.accentHex(), 0x0E7A6Eu);
    EXPECT_EQ(theme(ThemePalette::aurora(), true, 0xFF0000, true).accentHex(), 0x9DEBD6u);
    EXPECT_EQ(theme(ThemePalette::ember(), true, 0xFF0000).accentHex(), 0xF7934Cu);
    EXPECT_EQ(theme(ThemePalette::ember(), false, 0xFF0000).gaugeStops(), (RgbList{0x8A3A10, 0xB5470E}));
}

TEST(ResolvedTheme, SchemeDependentSingleColours)
{
    const auto dark = theme(ThemePalette::twilight(), true, 0x00FF00);
    EXPECT_EQ(dark.onAccent(), 0xFFFFFFu);
    EXPECT_EQ(dark.buttonText(), 0xFFFFFFu);
    EXPECT_EQ(dark.solidFill(), 0x3A2B8Fu);
    // The default palette's solid fill does not follow the accent: with pure green passed in, it
    // is still a blue.
    EXPECT_EQ(theme(ThemePalette::standard(), false, 0x00FF00).solidFill(), 0x0040DDu);
}

TEST(ResolvedTheme, PlaceholdersSweepGreysForDefaultAndTheProgressStopsOtherwise)
{
    const auto standard = theme(ThemePalette::standard(), true, 0x007AFF);
    // A quarter of the way from 0x3A3A3C to 0x7E7E83: 58 + 0.25 * 68 = 75 (0x4B), and blue 60 +
    // 0.25 * 71 rounds to 78 (0x4E).
    EXPECT_EQ(standard.placeholder(0.25), 0x4B4B4Eu);
    EXPECT_EQ(standard.placeholder(1), 0x7E7E83u);
    EXPECT_EQ(standard.placeholder(0), 0x3A3A3Cu);
    const auto forest = theme(ThemePalette::forest(), false);
    EXPECT_EQ(forest.placeholder(0), 0x1E8A55u);
    EXPECT_EQ(forest.placeholder(1), 0xA6D65Au);
}

TEST(ResolvedTheme, WashesPairColoursWithTheSchemesOpacitiesUnlessPlain)
{
    using Wash = ResolvedTheme::Wash;
    EXPECT_EQ(theme(ThemePalette::ocean(), true).washColors(),
              (QList<Wash>{{0x0B1F4D, 0.12}, {0x1E4FA8, 0.05}, {0x2A86D6, 0.03}, {0x39C6E6, 0.045}}));
    EXPECT_EQ(theme(ThemePalette::ocean(), false).washColors(),
              (QList<Wash>{{0x0B1F4D, 0.05}, {0x1E4FA8, 0.045}, {0x2A86D6, 0.05}, {0x39C6E6, 0.07}}));
    EXPECT_EQ(theme(ThemePalette::standard(), true).washColors(), std::nullopt);
    // Plain alone removes the washes; the next case gets there through high contrast, which the
    // helper turns into plain.
    EXPECT_EQ(theme(ThemePalette::ocean(), true, std::nullopt, false, true).washColors(), std::nullopt);
    EXPECT_EQ(theme(ThemePalette::ocean(), true, std::nullopt, true).washColors(), std::nullopt);
}

TEST(ResolvedTheme, EqualityComparesAllFiveFields)
{
    const ResolvedTheme base = theme(ThemePalette::standard(), false);
    EXPECT_EQ(base, ResolvedTheme::fallback());
    EXPECT_EQ(ResolvedTheme::fallback().accentHex(), 0x007AFFu);
    EXPECT_NE(base, theme(ThemePalette::standard(), false, 0x007AFF));
    // The accents differ by one step of blue, so equality has to compare the value and not just
    // whether an accent is present.
    EXPECT_NE(theme(ThemePalette::standard(), false, 0x007AFF), theme(ThemePalette::standard(), false, 0x007AFE));
    EXPECT_NE(base, theme(ThemePalette::aurora(), false));
    EXPECT_NE(base, theme(ThemePalette::standard(), true));
    EXPECT_NE(base, theme(ThemePalette::standard(), false, std::nullopt, false, true));
    // Set directly on a copy, since the helper would change the plain flag too and the inequality
    // could then come from either field.
    ResolvedTheme highContrastOnly = base;
    highContrastOnly.isHighContrast = true;
    EXPECT_NE(base, highContrastOnly);
}

TEST(ResolvedTheme, DrawableColoursAreOpaqueSrgbOfTheValues)
{
    // The input has no alpha byte, yet the colour must come out fully opaque.
    const QColor color = hexColor(0x80BDFF);
    EXPECT_EQ(color.red(), 0x80);
    EXPECT_EQ(color.green(), 0xBD);
    EXPECT_EQ(color.blue(), 0xFF);
    EXPECT_EQ(color.alpha(), 255);
    EXPECT_EQ(theme(ThemePalette::standard(), true, 0x007AFF).progressColors(),
              (QList<QColor>{QColor(0x00, 0x7A, 0xFF), QColor(0x40, 0x9B, 0xFF), QColor(0x80, 0xBD, 0xFF)}));
}

// The warning orange, the success green and the error red as text read at body text's contrast on the window, under
// a selected row's tint of the accent (the row under the pointer too) and on a badge of their own tint, in every
// palette, light and dark, with the desktop's accent or without; a colour that already reads there is kept.
TEST(ResolvedTheme, ReadableTextStandsOutOnTheWindowOnSelectedRowsAndOnItsBadge)
{
    const struct
    {
        bool dark;
        Rgb surface;
    } schemes[] = {{false, 0xECECEC}, {true, 0x3A3A3C}};
    for (const ThemePalette &palette : ThemePalette::all()) {
        for (const auto &scheme : schemes) {
            for (const std::optional<Rgb> accent : {std::optional<Rgb>(), std::optional<Rgb>(0x007AFF),
                                                    std::optional<Rgb>(0xFFCC00), std::optional<Rgb>(0x8E8E93)}) {
                const ResolvedTheme resolved = theme(palette, scheme.dark, accent);
                // Hovering moves the surface towards the text's end of the scale, white in dark
                // and black in light, which narrows the contrast the text has to keep.
                const Rgb toward = scheme.dark ? 0xFFFFFF : 0x000000;
                const Rgb hovered = ThemeMath::mix(scheme.surface, toward, ResolvedTheme::hoverTint);
                const struct
                {
                    const char *name;
                    // QColor::rgb() puts alpha 255 in the top byte, so the initialisers mask it
                    // off to get a plain 24-bit value.
                    Rgb base;
                    Rgb text;
                } inks[] = {
                    {"warning", SystemColors::orange(scheme.dark).rgb() & 0xFFFFFF, resolved.warningText()},
                    {"success", SystemColors::green(scheme.dark).rgb() & 0xFFFFFF, resolved.successText()},
                    {"error", SystemColors::red(scheme.dark).rgb() & 0xFFFFFF, resolved.errorText()},
                };
                for (const auto &ink : inks) {
                    // Ties each named colour to the general method, so the contrast checks below
                    // cover both.
                    EXPECT_EQ(ink.text, resolved.readableText(ink.base));
                    // The four grounds are the bare window, a selected row, a selected row under
                    // the pointer (hover tint first, selection on top) and a badge tinted with the
                    // ink's unadjusted base colour.
                    for (const Rgb ground :
                         {scheme.surface, ThemeMath::mix(scheme.surface, resolved.accentHex(), ResolvedTheme::selectionTint),
                          ThemeMath::mix(hovered, resolved.accentHex(), ResolvedTheme::selectionTint),
                          ThemeMath::mix(scheme.surface, ink.base, ResolvedTheme::badgeTint)})
                        EXPECT_GE(ThemeMath::contrast(ink.text, ground), 4.5)
                            << palette.name.toStdString() << scheme.dark << ink.name << " on " << std::hex << ground;
                }
            }
        }
    }
    // Black on the light window and white on the dark one already have ample contrast, so they
    // must come back unchanged.
    EXPECT_EQ(theme(ThemePalette::standard(), false).readableText(0x000000), 0x000000u);
    EXPECT_EQ(theme(ThemePalette::standard(), true).readableText(0xFFFFFF), 0xFFFFFFu);
}
