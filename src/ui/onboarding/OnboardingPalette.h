#pragma once

#include <QColor>

// The wizard's own colours, apart from the main window's theme: they depend only on whether the page is dark.
struct OnboardingPalette
{
    bool dark = false;

    static QColor white(qreal opacity) { return QColor::fromRgbF(1, 1, 1, float(opacity)); }
    static QColor black(qreal opacity) { return QColor::fromRgbF(0, 0, 0, float(opacity)); }
    static QColor hex(unsigned rgb, qreal opacity = 1.0);
    // The system accent colour (the desktop's highlight).
    static QColor accent(qreal opacity = 1.0);
    static QColor systemGreen() { return hex(0x34C759); }
    static QColor systemOrange() { return hex(0xFF9500); }

    QColor greenText() const { return dark ? hex(0x7BE38E) : hex(0x1E8E3E); }
    // Hints, example values and secondary names.
    // Still text: at least 4.5:1 on the page and its cards.
    QColor faint() const { return dark ? white(0.6) : black(0.6); }
    QColor primaryText() const { return dark ? white(0.92) : black(0.85); }
    QColor secondaryText() const { return dark ? white(0.66) : black(0.64); }
    QColor folderBlue() const { return dark ? hex(0x5BAEF7) : hex(0x1E90F5); }
    QColor background() const { return dark ? hex(0x1E1E20) : hex(0xF2F2F4); }
};
