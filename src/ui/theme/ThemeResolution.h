#pragma once

#include "platform/DesktopAppearance.h"
#include "stores/SettingsEnums.h"
#include "ui/theme/ResolvedTheme.h"

// The theme a window shows, from the user's choices and what the desktop says. The appearance setting overrides the
// desktop's colour scheme; "system" follows it, and a desktop without a preference is light.
namespace ThemeResolution {

bool isDark(AppAppearance appearance, DesktopAppearance::ColorScheme desktop);
ResolvedTheme resolve(ThemeID theme, AppAppearance appearance, const DesktopAppearance &desktop);

} // namespace ThemeResolution
