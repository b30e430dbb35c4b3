#pragma once

// Tells assistive technologies what the theme's painted widgets are: a stage header is a heading, a counting number
// is text, and purely decorative pieces (backgrounds, arrows, dots, bursts) are left out. Installed once; every
// component calls it when it is made.
namespace ThemeAccessibility {

void install();

} // namespace ThemeAccessibility
