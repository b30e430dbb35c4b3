/*
 * Checks the table of palettes and the texts under which themes are stored. The stored text, the
 * ID, the display name and the place in the table are tied together by the number of the ID, so a
 * reordering in one of them fails here. Further tests go through every palette for the list
 * lengths and value ranges it must keep.
 */
#include "ui/theme/ThemePalette.h"

#include <gtest/gtest.h>

TEST(ThemePalette, OnlyTheExactRawTextNamesATheme)
{
    EXPECT_EQ(SettingsValues::themeFromRawValue(QStringLiteral("default")), ThemeID::standard);
    // Neither the enumerator's name, the display name nor different case or spacing is accepted.
    // Unknown text, the empty one included, gives no value rather than the default theme, which
    // leaves the choice of a fallback to the caller.
    for (const char *text : {"Default", "DEFAULT", "standard", "", " default", "Aurora"})
        EXPECT_EQ(SettingsValues::themeFromRawValue(QString::fromLatin1(text)), std::nullopt) << text;
    const QStringList raw{QStringLiteral("default"), QStringLiteral("aurora"), QStringLiteral("ocean"),
                          QStringLiteral("twilight"), QStringLiteral("ember"), QStringLiteral("forest")};
    // Both directions are checked for the IDs 0 to 5, so what is written can be read back as the
    // same theme.
    for (int i = 0; i < raw.size(); ++i) {
        EXPECT_EQ(SettingsValues::themeFromRawValue(raw[i]), ThemeID(i));
        EXPECT_EQ(SettingsValues::rawValue(ThemeID(i)), raw[i]);
    }
    EXPECT_EQ(SettingsValues::appearanceFromRawValue(QStringLiteral("dark")), AppAppearance::dark);
    EXPECT_EQ(SettingsValues::appearanceFromRawValue(QStringLiteral("Dark")), std::nullopt);
}

TEST(ThemePalette, AllHoldsTheSixPalettesInOrderAndEachIdFindsItsOwn)
{
    const QStringList names{QStringLiteral("Default"), QStringLiteral("Aurora"), QStringLiteral("Ocean"),
                            QStringLiteral("Twilight"), QStringLiteral("Ember"), QStringLiteral("Forest")};
    // Stops the test if the count is wrong, since the loop below indexes the list up to 5.
    ASSERT_EQ(ThemePalette::all().size(), 6);
    for (int i = 0; i < 6; ++i) {
        const ThemePalette &palette = ThemePalette::palette(ThemeID(i));
        EXPECT_EQ(palette.id, ThemeID(i));
        EXPECT_EQ(palette.name, names[i]);
        EXPECT_EQ(ThemePalette::all()[i], palette);
    }
    EXPECT_EQ(ThemePalette::standard().id, ThemeID::standard);
    EXPECT_EQ(ThemePalette::forest().solid, 0x14503Au);
    EXPECT_EQ(ThemePalette::ember().accentDarkHighContrast, 0xFFC79Au);
    EXPECT_EQ(ThemePalette::ocean().gaugeDark, (RgbList{0x1D6FD8, 0x2A96E6}));
}

TEST(ThemePalette, OnlyTheDefaultPaletteHasNoWashAndSchemeDependentColours)
{
    for (const ThemePalette &palette : ThemePalette::all()) {
        const bool isDefault = palette.id == ThemeID::standard;
        EXPECT_EQ(palette.wash.isEmpty(), isDefault) << palette.name.toStdString();
        // One differing pair is enough to count. The Default palette must have at least one, while
        // in the others all three pairs must be equal.
        const bool schemesDiffer = palette.button != palette.buttonDark || palette.progress != palette.progressDark
                                   || palette.glow != palette.glowDark;
        EXPECT_EQ(schemesDiffer, isDefault) << palette.name.toStdString();
        if (!isDefault) {
            EXPECT_EQ(palette.wash.size(), 4);
        }
        EXPECT_EQ(palette.button.size(), 3);
        EXPECT_EQ(palette.progress.size(), 3);
        EXPECT_EQ(palette.gaugeLight.size(), 2);
        EXPECT_EQ(palette.gaugeDark.size(), 2);
    }
}

TEST(ThemePalette, EveryColourFitsInTwentyFourBits)
{
    for (const ThemePalette &palette : ThemePalette::all()) {
        // The sums build a new list, so every colour of the palette passes through one check and
        // the palette itself stays unchanged.
        RgbList colours = palette.wash + palette.button + palette.buttonDark + palette.progress + palette.progressDark
                          + palette.gaugeLight + palette.gaugeDark;
        colours += {palette.buttonText, palette.buttonTextDark, palette.solid, palette.solidDark, palette.glow,
                    palette.glowDark, palette.accentLight, palette.accentDark, palette.accentLightHighContrast,
                    palette.accentDarkHighContrast, palette.onAccentLight, palette.onAccentDark};
        // A colour typed with a digit too many, such as 0x1FFFFFF, would exceed the limit.
        for (Rgb colour : colours)
            EXPECT_LE(colour, 0xFFFFFFu) << palette.name.toStdString();
    }
    // Four opacities for each scheme, one for each of the four wash colours of a themed palette.
    EXPECT_EQ(ThemePalette::washOpacityLight.size(), 4u);
    EXPECT_EQ(ThemePalette::washOpacityDark.size(), 4u);
}
