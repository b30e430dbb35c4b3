#pragma once

#include "ui/theme/ThemePalette.h"

#include <QColor>
#include <QLinearGradient>
#include <QRectF>

#include <optional>

// One window's theme: the chosen palette bound to the facts that decide what is painted (dark or light, plain,
// increased contrast, and the desktop's accent colour). Every colour a view uses is derived here, afresh on each
// read; only the Default palette follows the desktop's accent colour.
struct ResolvedTheme
{
    ThemePalette palette = ThemePalette::standard();
    bool isDark = false;
    // Solid theme colours instead of gradients, washes and glows (increased contrast or reduced transparency).
    bool isPlain = false;
    bool isHighContrast = false;
    // The desktop's accent colour, when it names one.
    std::optional<Rgb> systemAccent;

    friend bool operator==(const ResolvedTheme &, const ResolvedTheme &) = default;

    // A wash colour of the window background with its opacity.
    struct Wash
    {
        Rgb rgb = 0;
        double opacity = 0;
        friend bool operator==(const Wash &, const Wash &) = default;
    };

    Rgb accentHex() const;
    // The accent under white text (the prominent buttons, the chosen segment, the selected rows): darkened as far as
    // the text needs to read on it at 4.5:1.
    Rgb accentFill() const;
    // The accent as text or a symbol on the window's background: darkened in light and lightened in dark as far as it
    // needs to read there at 4.5:1.
    Rgb accentText() const;
    // A colour of its own as text on the window, on its selected rows and on a badge of its own tint: darkened in
    // light and lightened in dark as far as it needs to read on all of them at 4.5:1.
    Rgb readableText(Rgb ink) const;
    // The system's warning orange, success green and error red as the words of a sentence: readableText of each.
    Rgb warningText() const;
    Rgb successText() const;
    Rgb errorText() const;
    Rgb glow() const;
    Rgb onAccent() const;
    Rgb buttonText() const;
    Rgb solidFill() const;
    RgbList buttonStops() const;
    RgbList progressStops() const;
    Rgb burst() const;
    Rgb placeholder(double t) const;
    RgbList gaugeStops() const;
    std::optional<QList<Wash>> washColors() const;

    // Drawable forms of the members above.
    QColor accent() const { return hexColor(accentHex()); }
    QColor accentFillColor() const { return hexColor(accentFill()); }
    QColor accentTextColor() const { return hexColor(accentText()); }
    QList<QColor> progressColors() const { return hexColors(progressStops()); }
    QList<QColor> gaugeColors() const { return hexColors(gaugeStops()); }
    // The button gradient across `rect`, from its leading to its trailing edge.
    QLinearGradient buttonGradient(const QRectF &rect) const;

    // How much of the accent a selected row lays over the window.
    static constexpr double selectionTint = 0.14;
    // How much of the text colour a row under the pointer lays over the window.
    static constexpr double hoverTint = 0.05;
    // How much of its own colour a badge lays behind its words.
    static constexpr double badgeTint = 0.12;

    // The light Default theme without a desktop accent: what a widget outside any theme environment sees.
    static ResolvedTheme fallback() { return {}; }

private:
    bool followsSystemAccent() const;
};

// Evenly spread gradient stops of `colors` along `gradient`.
void setEvenStops(QGradient &gradient, const QList<QColor> &colors);
