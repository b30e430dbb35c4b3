#include "ui/theme/ResolvedTheme.h"

#include "ui/theme/SystemColors.h"
#include "ui/theme/ThemeMath.h"

using ThemeMath::black;
using ThemeMath::mix;
using ThemeMath::white;

namespace {

constexpr double bodyText = 4.5;

// `fill` moved away from `text`'s lightness until `text` reads on it as body text does.
Rgb under(Rgb fill, Rgb text)
{
    const Rgb away = ThemeMath::contrast(text, black) >= ThemeMath::contrast(text, white) ? black : white;
    return ThemeMath::until(fill, away, text, bodyText);
}

} // namespace

bool ResolvedTheme::followsSystemAccent() const
{
    return palette.id == ThemeID::standard && systemAccent.has_value();
}

Rgb ResolvedTheme::accentHex() const
{
    if (followsSystemAccent()) {
        const Rgb s = *systemAccent;
        if (!isHighContrast)
            return s;
        return isDark ? mix(s, white, 0.4) : mix(s, black, 0.35);
    }
    if (isDark)
        return isHighContrast ? palette.accentDarkHighContrast : palette.accentDark;
    return isHighContrast ? palette.accentLightHighContrast : palette.accentLight;
}

Rgb ResolvedTheme::accentFill() const
{
    return under(accentHex(), onAccent());
}

Rgb ResolvedTheme::accentText() const
{
    // Measured on the surface that leaves it least contrast: the light window, or the dark buttons.
    return isDark ? ThemeMath::until(accentHex(), white, 0x3A3A3C, bodyText)
                  : ThemeMath::until(accentHex(), black, 0xECECEC, bodyText);
}

Rgb ResolvedTheme::readableText(Rgb ink) const
{
    // Measured, as the accent's text is, on the surface that leaves it least contrast, and on that surface under a
    // selected row's tint, under a row's hover and under a badge of the colour itself. The measure is the glyphs'
    // core: the colour itself, since the antialiased edge only fades from it.
    const Rgb surface = isDark ? 0x3A3A3C : 0xECECEC;
    const Rgb toward = isDark ? white : black;
    const Rgb hovered = mix(surface, toward, hoverTint);
    Rgb text = ink;
    for (const Rgb ground : {surface, mix(surface, accentHex(), selectionTint), mix(hovered, accentHex(), selectionTint),
                             mix(surface, ink, badgeTint)})
        text = ThemeMath::until(text, toward, ground, bodyText);
    return text;
}

Rgb ResolvedTheme::warningText() const
{
    return readableText(SystemColors::orange(isDark).rgb() & 0xFFFFFF);
}

Rgb ResolvedTheme::successText() const
{
    return readableText(SystemColors::green(isDark).rgb() & 0xFFFFFF);
}

Rgb ResolvedTheme::errorText() const
{
    return readableText(SystemColors::red(isDark).rgb() & 0xFFFFFF);
}

Rgb ResolvedTheme::glow() const
{
    if (followsSystemAccent())
        return accentHex();
    return isDark ? palette.glowDark : palette.glow;
}

Rgb ResolvedTheme::onAccent() const
{
    return isDark ? palette.onAccentDark : palette.onAccentLight;
}

Rgb ResolvedTheme::buttonText() const
{
    return isDark ? palette.buttonTextDark : palette.buttonText;
}

Rgb ResolvedTheme::solidFill() const
{
    return isDark ? palette.solidDark : palette.solid;
}

RgbList ResolvedTheme::buttonStops() const
{
    RgbList stops;
    if (followsSystemAccent()) {
        // The accent as the desktop gives it, not the one adjusted for contrast.
        const Rgb s = *systemAccent;
        stops = {mix(s, white, 0.1), s, mix(s, black, 0.08)};
    } else {
        stops = isDark ? palette.buttonDark : palette.button;
    }
    // The button's title reads on every part of its gradient.
    for (Rgb &stop : stops)
        stop = under(stop, buttonText());
    return stops;
}

RgbList ResolvedTheme::progressStops() const
{
    if (followsSystemAccent()) {
        const Rgb a = accentHex();
        if (isDark)
            return {a, mix(a, white, 0.25), mix(a, white, 0.5)};
        return {mix(a, black, 0.2), a, mix(a, white, 0.3)};
    }
    return isDark ? palette.progressDark : palette.progress;
}

Rgb ResolvedTheme::burst() const
{
    const RgbList stops = progressStops();
    return stops.isEmpty() ? accentHex() : stops[stops.size() / 2];
}

Rgb ResolvedTheme::placeholder(double t) const
{
    static const RgbList greys{0x3A3A3C, 0x5C5C60, 0x7E7E83};
    return ThemeMath::sweep(palette.wash.isEmpty() ? greys : progressStops(), t);
}

RgbList ResolvedTheme::gaugeStops() const
{
    if (followsSystemAccent()) {
        const Rgb a = accentHex();
        if (isDark)
            return {a, mix(a, white, 0.25)};
        return {mix(a, black, 0.2), a};
    }
    return isDark ? palette.gaugeDark : palette.gaugeLight;
}

std::optional<QList<ResolvedTheme::Wash>> ResolvedTheme::washColors() const
{
    if (isPlain || palette.wash.isEmpty())
        return std::nullopt;
    const auto &opacities = isDark ? ThemePalette::washOpacityDark : ThemePalette::washOpacityLight;
    QList<Wash> washes;
    for (qsizetype i = 0; i < palette.wash.size() && i < qsizetype(opacities.size()); ++i)
        washes.append({palette.wash[i], opacities[size_t(i)]});
    return washes;
}

QLinearGradient ResolvedTheme::buttonGradient(const QRectF &rect) const
{
    QLinearGradient gradient(rect.topLeft(), rect.topRight());
    setEvenStops(gradient, hexColors(buttonStops()));
    return gradient;
}

void setEvenStops(QGradient &gradient, const QList<QColor> &colors)
{
    if (colors.isEmpty())
        return;
    if (colors.size() == 1) {
        gradient.setColorAt(0, colors.constFirst());
        gradient.setColorAt(1, colors.constFirst());
        return;
    }
    for (qsizetype i = 0; i < colors.size(); ++i)
        gradient.setColorAt(double(i) / double(colors.size() - 1), colors[i]);
}
