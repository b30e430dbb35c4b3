#pragma once

#include "ui/theme/ResolvedTheme.h"

#include <QPalette>

// The Qt palette of a theme for the Fusion style: neutral colours for light or dark, the theme's accent for
// selections, links and focus. Standard controls pick up the theme through it.
QPalette applicationPalette(const ResolvedTheme &theme);
