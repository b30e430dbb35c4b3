/*
 * Checks how the chosen theme, the appearance setting and the desktop's settings combine into one
 * resolved theme. resolve() is called directly with plain values, so no widget, environment or
 * portal takes part. Each test varies one kind of input: the colour scheme, the contrast and
 * transparency switches, or the accent.
 */
#include "ui/theme/ThemeResolution.h"

#include <gtest/gtest.h>

using Scheme = DesktopAppearance::ColorScheme;

TEST(ThemeResolution, TheAppearanceSettingOverridesTheDesktopsScheme)
{
    struct Case
    {
        AppAppearance appearance;
        Scheme desktop;
        bool dark;
    };
    // The desktop decides only under `system`, and a desktop without a preference then counts as
    // light. The other two settings win even against an opposite scheme.
    const Case cases[] = {
        {AppAppearance::system, Scheme::dark, true},         {AppAppearance::system, Scheme::light, false},
        {AppAppearance::system, Scheme::noPreference, false}, {AppAppearance::light, Scheme::dark, false},
        {AppAppearance::dark, Scheme::light, true},           {AppAppearance::dark, Scheme::noPreference, true},
    };
    for (const Case &c : cases) {
        DesktopAppearance desktop;
        desktop.colorScheme = c.desktop;
        EXPECT_EQ(ThemeResolution::resolve(ThemeID::ocean, c.appearance, desktop).isDark, c.dark)
            << int(c.appearance) << " " << int(c.desktop);
    }
}

TEST(ThemeResolution, ContrastMakesTheThemeHighContrastAndPlainTransparencyOnlyPlain)
{
    DesktopAppearance desktop;
    desktop.highContrast = true;
    ResolvedTheme resolved = ThemeResolution::resolve(ThemeID::standard, AppAppearance::light, desktop);
    EXPECT_TRUE(resolved.isHighContrast);
    EXPECT_TRUE(resolved.isPlain);

    // The reset clears the high contrast set above; otherwise the second half could not show that
    // reduced transparency alone leaves it off.
    desktop = {};
    desktop.reducedTransparency = true;
    resolved = ThemeResolution::resolve(ThemeID::standard, AppAppearance::light, desktop);
    EXPECT_FALSE(resolved.isHighContrast);
    EXPECT_TRUE(resolved.isPlain);
}

TEST(ThemeResolution, TheDesktopAccentReachesTheDefaultPaletteOnly)
{
    DesktopAppearance desktop;
    desktop.accent = 0xE01B24;
    // The same desktop value goes to both palettes: Default takes 0xE01B24 over, while Ember keeps
    // its own 0xF7934C.
    EXPECT_EQ(ThemeResolution::resolve(ThemeID::standard, AppAppearance::dark, desktop).accentHex(), 0xE01B24u);
    EXPECT_EQ(ThemeResolution::resolve(ThemeID::ember, AppAppearance::dark, desktop).accentHex(), 0xF7934Cu);
    // Without one the Default palette keeps its blue.
    EXPECT_EQ(ThemeResolution::resolve(ThemeID::standard, AppAppearance::dark, {}).accentHex(), 0x0A84FFu);
    // The whole palette is compared, so the ID must lead to the right table entry and resolving
    // must leave its colours unchanged.
    EXPECT_EQ(ThemeResolution::resolve(ThemeID::forest, AppAppearance::system, {}).palette, ThemePalette::forest());
}
