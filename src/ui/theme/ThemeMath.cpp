/*
 * Colours are worked on one 8-bit channel at a time. Both sweep and until go through mix and so
 * share its rounding, while contrast compares gamma-expanded, weighted channels and judges each
 * step that until tries.
 */
#include "ui/theme/ThemeMath.h"

#include <algorithm>
#include <cmath>

namespace ThemeMath {

Rgb mix(Rgb a, Rgb b, double t)
{
    Rgb result = 0;
    for (int shift : {16, 8, 0}) {
        const double ca = double(a >> shift & 0xFF);
        const double cb = double(b >> shift & 0xFF);
        // std::round rounds halves away from zero; rint and nearbyint would round them to even (0x80BC, not 0x80BD).
        const double channel = std::clamp(std::round(ca + (cb - ca) * t), 0.0, 255.0);
        result |= Rgb(channel) << shift;
    }
    return result;
}

Rgb sweep(const RgbList &stops, double t)
{
    if (stops.isEmpty())
        return black;
    if (stops.size() == 1)
        return stops.constFirst();
    // `!(t > 0)` also sends a NaN to the first stop.
    const double clamped = t >= 1.0 ? 1.0 : !(t > 0.0) ? 0.0 : t;
    const double position = double(stops.size() - 1) * clamped;
    // Stopping one short of the last stop keeps index + 1 in range. With three stops, t = 0.75
    // gives position 1.5, halfway between the last two; t = 1 gives index 1 and fraction 1, the
    // last stop itself.
    const qsizetype index = std::min(qsizetype(position), stops.size() - 2);
    return mix(stops[index], stops[index + 1], position - double(index));
}

namespace {

double linear(Rgb rgb, int shift)
{
    const double value = double(rgb >> shift & 0xFF) / 255.0;
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(Rgb rgb)
{
    return 0.2126 * linear(rgb, 16) + 0.7152 * linear(rgb, 8) + 0.0722 * linear(rgb, 0);
}

} // namespace

double contrast(Rgb a, Rgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb until(Rgb colour, Rgb toward, Rgb against, double ratio)
{
    for (int step = 0; step <= 100; ++step) {
        // Each step mixes from the original colour, so rounding errors do not add up from step to
        // step.
        const Rgb candidate = mix(colour, toward, step / 100.0);
        if (contrast(candidate, against) >= ratio)
            return candidate;
    }
    return toward;
}

} // namespace ThemeMath
