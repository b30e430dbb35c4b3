#pragma once

#include <QColor>

// The neutral colours a desktop gives every application, chosen for Orvel's own palette since the desktop's vary:
// they frame the theme colours and follow light and dark.
namespace SystemColors {

// The main text and mark colour, used at low opacities for tracks, tints and rings.
QColor primary(bool dark, qreal opacity = 1.0);
QColor secondary(bool dark);
QColor tertiary(bool dark);
QColor separator(bool dark);
QColor green(bool dark);
// The warning orange and the error red. As the green, they stand out as symbols; words in them take
// ResolvedTheme's readable forms.
QColor orange(bool dark);
QColor red(bool dark);
QColor windowBackground(bool dark);
// The panels' frosted fill, drawn over the window background.
QColor material(bool dark);
// The text colour of labels, opaque.
QColor label(bool dark);

} // namespace SystemColors
