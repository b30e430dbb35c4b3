#pragma once

#include "stores/SettingsEnums.h"

#include <QImage>

// Every shared component in its states, laid out as a sheet: one cell per theme and appearance, each with its own
// environment frozen at a chosen moment, so that the picture is the same on every run.
namespace ThemeGallery {

QImage render(qreal devicePixelRatio);
// One cell, for the theme and appearance given.
QImage renderCell(ThemeID theme, AppAppearance appearance, qreal devicePixelRatio);

} // namespace ThemeGallery
