#pragma once

// Reading contrast off painted pixels, the way the accessibility guidelines measure it: the relative luminance of
// each colour and their ratio, from 1:1 to 21:1. A text or symbol is judged by its ink, the pixel that stands out most
// from the colour painted most often around it. Shared by the tests that grab a window offscreen and those that grab
// the screen of a real X server.
#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QRgb>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Contrast {

inline double channel(double value)
{
    value /= 255.0;
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

inline double luminance(QRgb rgb)
{
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

inline double ratio(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour painted most often in `area` of `image` (all of it when `area` is empty), opaque: what a text or symbol
// sits on.
inline QRgb background(const QImage &image, QRect area = {})
{
    area = area.isEmpty() ? image.rect() : area & image.rect();
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most)
            most = it.value(), best = it.key();
    return best;
}

// The ink: of the pixels in `area` of `image` (all of it when `area` is empty), the contrast of the one that stands
// out most from `behind`.
inline double ink(const QImage &image, QRgb behind, QRect area = {})
{
    area = area.isEmpty() ? image.rect() : area & image.rect();
    double best = 1.0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            best = std::max(best, ratio(image.pixel(x, y) | 0xff000000u, behind));
    return best;
}

// The colour of the ink in `area` of `image` (all of it when `area` is empty): the pixel that stands out most from
// `behind`, inside a symbol's shape rather than on its antialiased edge.
inline QRgb inkColour(const QImage &image, QRgb behind, QRect area = {})
{
    area = area.isEmpty() ? image.rect() : area & image.rect();
    QRgb best = behind;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (ratio(image.pixel(x, y) | 0xff000000u, behind) > ratio(best, behind))
                best = image.pixel(x, y) | 0xff000000u;
    return best;
}

// The core of the glyphs in `area` of `image` (all of it when `area` is empty): the pixel farthest from `behind` in
// colour. An antialiased edge lies between the ink and what is behind it, so this is the ink itself wherever a stroke
// covers a whole pixel; the pixel of the greatest contrast is not, since blending in sRGB can darken an edge pixel
// below both colours it blends.
inline QRgb core(const QImage &image, QRgb behind, QRect area = {})
{
    area = area.isEmpty() ? image.rect() : area & image.rect();
    const auto distance = [behind](QRgb pixel) {
        const int r = qRed(pixel) - qRed(behind), g = qGreen(pixel) - qGreen(behind), b = qBlue(pixel) - qBlue(behind);
        return r * r + g * g + b * b;
    };
    QRgb best = behind;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (distance(image.pixel(x, y) | 0xff000000u) > distance(best))
                best = image.pixel(x, y) | 0xff000000u;
    return best;
}

// `ink`, which may be translucent, as it shows painted over `behind`.
inline QRgb over(const QColor &ink, QRgb behind)
{
    const double alpha = ink.alphaF();
    const auto mix = [alpha](int top, int bottom) { return int(std::lround(alpha * top + (1 - alpha) * bottom)); };
    return qRgb(mix(ink.red(), qRed(behind)), mix(ink.green(), qGreen(behind)), mix(ink.blue(), qBlue(behind)));
}

// Whether two colours are the same but for rounding and blending (within `slack` on each channel).
inline bool alike(QRgb a, QRgb b, int slack = 6)
{
    return std::abs(qRed(a) - qRed(b)) <= slack && std::abs(qGreen(a) - qGreen(b)) <= slack
           && std::abs(qBlue(a) - qBlue(b)) <= slack;
}

} // namespace Contrast
