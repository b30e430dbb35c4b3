/*
 * Approximates a Gaussian blur with three box blurs, each run over all rows and then all columns.
 * boxWidths picks the widths from sigma, and boxLine slides a running sum along one line, so its
 * cost per pixel does not grow with the radius.
 */
#include "ui/wagon/WagonBlur.h"

#include <QImage>

#include <array>
#include <cmath>
#include <vector>

namespace {

// Widths of three successive box blurs whose combination has standard deviation sigma.
std::array<int, 3> boxWidths(double sigma)
{
    constexpr int n = 3;
    // Widths are odd so that each box has a centre pixel and the image does not shift. For sigma 2
    // the ideal is 4.12, so lower is 3, upper 5 and m 1.5, which rounds to 2: widths 3, 3 and 5.
    const double ideal = std::sqrt(12.0 * sigma * sigma / n + 1.0);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double m = (12.0 * sigma * sigma - n * lower * lower - 4.0 * n * lower - 3.0 * n) / (-4.0 * lower - 4.0);
    const int lowerCount = int(std::lround(m));
    std::array<int, 3> widths{};
    for (int i = 0; i < n; ++i)
        widths[std::size_t(i)] = i < lowerCount ? lower : upper;
    return widths;
}

// One box pass along a line of `count` pixels spaced `stride` apart, through a scratch copy of the line.
void boxLine(quint32 *pixels, int count, int stride, int radius, std::vector<quint32> &line)
{
    // The sums must read the old pixels, which the writes below replace.
    line.resize(std::size_t(count));
    for (int i = 0; i < count; ++i)
        line[std::size_t(i)] = pixels[std::ptrdiff_t(i) * stride];
    const int width = 2 * radius + 1;
    std::array<int, 4> sum{};
    auto add = [&](int i, int sign) {
        // Pixels outside add nothing, yet the divisor stays the full width, so edges fade towards
        // transparent.
        if (i < 0 || i >= count)
            return;
        const quint32 p = line[std::size_t(i)];
        sum[0] += sign * int(p >> 24);
        sum[1] += sign * int((p >> 16) & 0xff);
        sum[2] += sign * int((p >> 8) & 0xff);
        sum[3] += sign * int(p & 0xff);
    };
    for (int i = -radius; i < radius; ++i)
        add(i, 1);
    for (int i = 0; i < count; ++i) {
        add(i + radius, 1);
        // Adding half the width rounds to nearest. The result stays within 255, so no channel
        // spills into its neighbour.
        const auto channel = [&](int s) { return quint32((s + width / 2) / width); };
        pixels[std::ptrdiff_t(i) * stride] =
            channel(sum[0]) << 24 | channel(sum[1]) << 16 | channel(sum[2]) << 8 | channel(sum[3]);
        add(i - radius, -1);
    }
}

} // namespace

void gaussianBlur(QImage &image, double sigma)
{
    // Written as a negation so that a NaN sigma returns here too.
    if (!(sigma > 0.3) || image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    const int stride = int(image.bytesPerLine() / 4);
    auto *bits = reinterpret_cast<quint32 *>(image.bits());
    std::vector<quint32> line;
    for (const int width : boxWidths(sigma)) {
        const int radius = (width - 1) / 2;
        if (radius <= 0)
            continue;
        for (int y = 0; y < h; ++y)
            boxLine(bits + std::ptrdiff_t(y) * stride, w, 1, radius, line);
        for (int x = 0; x < w; ++x)
            boxLine(bits + x, h, stride, radius, line);
    }
}
