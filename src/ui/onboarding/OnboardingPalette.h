#pragma once

#include <QColor>

// The wizard's own colours, apart from the main window's theme: they depend only on whether the page is dark.
struct OnboardingPalette
{
    bool dark = false;

    static QColor white(qreal opacity) { return QColor::fromRgbF(1, 1, 1, float(opacity)); }
    static QColor black(qreal opacity) { return QColor::fromRgbF(0, 0, 0, float(opacity)); }
    static QColor hex(unsigned rgb, qreal opacity = 1.0);
    // The system accent colour (the desktop's highlight), as a fill: white text reads on it.
    static QColor accent(qreal opacity = 1.0);
    // The accent as text on the page: the shade that reads there.
    static QColor accentText();
    static QColor systemGreen() { return hex(0x34C759); }
    // The disc of a finished step, with its white check: the system green is too light for either to be seen (white
    // on it 2.2:1, it on the light page 2.1:1). This green holds the check at 4.4:1 and stands out from the light page
    // at 3.9:1 and from the dark one at 3.8:1, as a symbol that carries meaning must (3:1).
    static QColor doneGreen() { return hex(0x248A3D); }
    static QColor systemOrange() { return hex(0xFF9500); }

    // `text` moved away from `behind` (an opaque colour) until it reads there at `ratio`: itself when it already does.
    static QColor readable(const QColor &text, const QColor &behind, double ratio = smallText);
    // What small text aims at: 4.5:1 on the page, with room for the antialiased edges of thin strokes, whose
    // darkest pixels fall short of the ink's colour.
    static constexpr double smallText = 5.5;
    // Light strokes on a dark page lose more of their ink to the antialiasing than dark ones on a light page.
    static double smallTextOn(bool dark) { return dark ? 7.5 : smallText; }
    // `fill` painted over the page: the opaque colour it makes there.
    QColor onPage(const QColor &fill) const;

    QColor greenText() const { return dark ? hex(0x7BE38E) : hex(0x1E8E3E); }
    // Hints, example values and secondary names.
    // Still text: at least 4.5:1 on the page and its cards.
    QColor faint() const { return dark ? white(0.6) : black(0.6); }
    QColor primaryText() const { return dark ? white(0.92) : black(0.85); }
    QColor secondaryText() const { return dark ? white(0.66) : black(0.64); }
    QColor folderBlue() const { return dark ? hex(0x5BAEF7) : hex(0x1E90F5); }
    QColor background() const { return dark ? hex(0x1E1E20) : hex(0xF2F2F4); }
};
