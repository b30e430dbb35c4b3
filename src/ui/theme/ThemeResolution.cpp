/*
 * Turns the user's two choices and the desktop's facts into a ResolvedTheme, keeping no state, so
 * equal inputs give equal results.
 */
#include "ui/theme/ThemeResolution.h"

namespace ThemeResolution {

bool isDark(AppAppearance appearance, DesktopAppearance::ColorScheme desktop)
{
    switch (appearance) {
    case AppAppearance::light:
        return false;
    case AppAppearance::dark:
        return true;
    case AppAppearance::system:
        break;
    }
    return desktop == DesktopAppearance::ColorScheme::dark;
}

ResolvedTheme resolve(ThemeID theme, AppAppearance appearance, const DesktopAppearance &desktop)
{
    ResolvedTheme resolved;
    resolved.palette = ThemePalette::palette(theme);
    resolved.isDark = isDark(appearance, desktop.colorScheme);
    // Either desktop setting makes the theme plain, but only high contrast sets the flag below:
    // reduced transparency alone gives a plain theme with isHighContrast false.
    resolved.isPlain = desktop.highContrast || desktop.reducedTransparency;
    resolved.isHighContrast = desktop.highContrast;
    resolved.systemAccent = desktop.accent;
    return resolved;
}

} // namespace ThemeResolution
