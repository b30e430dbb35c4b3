#pragma once

class AppSettings;
class ThemeEnvironment;

// The theme follows the user's choice of theme and appearance in the settings, from now on. The theme library knows
// nothing of the settings store; this is where the two meet.
void linkThemeToSettings(ThemeEnvironment &theme, const AppSettings &settings);
