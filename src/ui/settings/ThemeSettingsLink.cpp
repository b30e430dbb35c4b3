/*
 * Pushes the stored theme and appearance into the theme environment, once at the call and again
 * whenever either setting changes.
 */
#include "ui/settings/ThemeSettingsLink.h"

#include "stores/AppSettings.h"
#include "ui/theme/ThemeEnvironment.h"

void linkThemeToSettings(ThemeEnvironment &theme, const AppSettings &settings)
{
    const auto read = [&theme, &settings] { theme.setChoice(settings.themeID(), settings.appearance()); };
    // With the theme as context object, the connection ends when either side is destroyed.
    QObject::connect(&settings, &AppSettings::themeIDChanged, &theme, read);
    QObject::connect(&settings, &AppSettings::appearanceChanged, &theme, read);
    read();
}
