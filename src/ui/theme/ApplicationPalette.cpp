#include "ui/theme/ApplicationPalette.h"

#include "ui/theme/SystemColors.h"

namespace {

// The text colour of captions, hints and other secondary text, opaque: readable (4.5:1) on the window, the panels,
// the fields and the buttons of either appearance.
QColor secondaryText(bool dark)
{
    return dark ? QColor(0xA8, 0xA8, 0xAC) : QColor(0x66, 0x66, 0x68);
}

} // namespace

QPalette applicationPalette(const ResolvedTheme &theme)
{
    const bool dark = theme.isDark;
    const QColor window = SystemColors::windowBackground(dark);
    const QColor text = SystemColors::label(dark);
    const QColor button = dark ? QColor(0x3A, 0x3A, 0x3C) : QColor(0xFB, 0xFB, 0xFB);
    const QColor base = dark ? QColor(0x1E, 0x1E, 0x20) : QColor(0xFF, 0xFF, 0xFF);
    // White text sits on the highlight, and the accent's text and symbols on the window: each its own shade.
    const QColor accentFill = theme.accentFillColor();
    const QColor accentText = theme.accentTextColor();

    QPalette palette(button, window);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Base, base);
        palette.setColor(group, QPalette::AlternateBase, dark ? QColor(0x26, 0x26, 0x29) : QColor(0xF4, 0xF5, 0xF5));
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Button, button);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::BrightText, QColor(0xFF, 0xFF, 0xFF));
        palette.setColor(group, QPalette::ToolTipBase, dark ? QColor(0x3A, 0x3A, 0x3C) : QColor(0xFF, 0xFF, 0xFF));
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::PlaceholderText, secondaryText(dark));
        palette.setColor(group, QPalette::Highlight, accentFill);
        palette.setColor(group, QPalette::HighlightedText, hexColor(theme.onAccent()));
        palette.setColor(group, QPalette::Link, accentText);
        palette.setColor(group, QPalette::LinkVisited, accentText);
    }
    // Inactive windows keep their accent: the selection should not look like it vanished when focus moves.
    // Disabled text stays readable: labels in the secondary style are disabled ones, and a dimmed control still says
    // what it would do.
    const QColor disabledText = secondaryText(dark);
    palette.setColor(QPalette::Disabled, QPalette::Window, window);
    palette.setColor(QPalette::Disabled, QPalette::Base, base);
    palette.setColor(QPalette::Disabled, QPalette::Button, button);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, SystemColors::secondary(dark));
    palette.setColor(QPalette::Disabled, QPalette::HighlightedText, base);
    return palette;
}
