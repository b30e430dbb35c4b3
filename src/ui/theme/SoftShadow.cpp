/*
 * Renders a shape into a transparent image with room around it, blurs the image with repeated box
 * passes, and later draws the result. make() gives an image for one particular shape, placed by
 * its origin. roundedRect() gives a small model cut in nine, which draw() stretches to the size
 * asked for. A slice of 0 tells draw() which of the two it holds.
 */
#include "ui/theme/SoftShadow.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One horizontal or vertical box-blur pass over premultiplied ARGB pixels, with a running sum per channel.
void boxBlur(QImage &image, int radius, bool horizontal)
{
    if (radius < 1)
        return;
    const int width = image.width(), height = image.height();
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    // Both steps count 32-bit pixels, not bytes. Swapping them is all that turns a pass along rows
    // into one along columns.
    const qsizetype stride = horizontal ? 1 : image.bytesPerLine() / 4;
    const qsizetype lineStep = horizontal ? image.bytesPerLine() / 4 : 1;
    const int window = 2 * radius + 1;
    quint32 *bits = reinterpret_cast<quint32 *>(image.bits());
    // Results are written back into the image, so each line is copied first: the window still
    // needs the old values of pixels already overwritten.
    std::vector<quint32> line(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        quint32 *first = bits + l * lineStep;
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = first[i * stride];
        int sum[4] = {0, 0, 0, 0};
        const auto add = [&](int i, int sign) {
            // Pixels beyond the ends add nothing, yet the divisor stays the full window, so the
            // blur fades out towards the image's border as if transparent pixels lay outside.
            if (i < 0 || i >= length)
                return;
            const quint32 p = line[size_t(i)];
            sum[0] += sign * int(p & 0xFF);
            sum[1] += sign * int(p >> 8 & 0xFF);
            sum[2] += sign * int(p >> 16 & 0xFF);
            sum[3] += sign * int(p >> 24);
        };
        // Fills the window around pixel 0; from there on each step only drops one pixel and takes
        // in another.
        for (int i = -radius; i <= radius; ++i)
            add(i, 1);
        for (int i = 0; i < length; ++i) {
            quint32 out = 0;
            // Adding half the window rounds to nearest: with a window of 3, a sum of 254 gives 255
            // / 3 = 85. A channel cannot pass 255, so the shifted values never spill into each
            // other.
            for (int c = 0; c < 4; ++c)
                out |= quint32((sum[c] + window / 2) / window) << (8 * c);
            first[i * stride] = out;
            add(i - radius, -1);
            add(i + radius + 1, 1);
        }
    }
}

// Three box passes come close to a Gaussian of deviation σ when each box is about √(4σ² + 1) wide.
void blur(QImage &image, qreal radius)
{
    // The deviation is in device pixels, so the blur looks equally wide at any pixel ratio. For a
    // radius of 7 at ratio 1, sigma is 3.5, the box radius rounds to 3 and the window is 7 pixels
    // wide; at ratio 2 they are 7, 7 and 15.
    const qreal sigma = radius / 2.0 * image.devicePixelRatio();
    const int box = std::max(0, int(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0)));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(image, box, true);
        boxBlur(image, box, false);
    }
}

void paintShape(QImage &image, const QPainterPath &shape, const QPen &pen, const QColor &color, QPointF offset)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(offset);
    if (pen.style() == Qt::NoPen) {
        painter.fillPath(shape, color);
    } else {
        QPen coloured = pen;
        coloured.setColor(color);
        painter.strokePath(shape, coloured);
    }
}

qreal marginFor(const QPen &pen, qreal radius)
{
    return std::ceil(radius * 1.5) + (pen.style() == Qt::NoPen ? 0.0 : std::ceil(pen.widthF()));
}

} // namespace

SoftShadow SoftShadow::make(const QPainterPath &shape, const QPen &pen, const QColor &color, qreal radius,
                            qreal devicePixelRatio)
{
    const qreal margin = marginFor(pen, radius);
    const QRectF bounds = shape.boundingRect().adjusted(-margin, -margin, margin, margin);
    // The extra pixel makes up for a size that was rounded down.
    const QSize pixels = (bounds.size() * devicePixelRatio).toSize() + QSize(1, 1);
    // An image over 8192 pixels a side is not made; the null shadow returned draws nothing.
    if (pixels.isEmpty() || pixels.width() > 8192 || pixels.height() > 8192)
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    paintShape(image, shape, pen, color, -bounds.topLeft());
    blur(image, radius);
    return {image, bounds.topLeft()};
}

SoftShadow SoftShadow::roundedRect(qreal cornerRadius, const QPen &pen, const QColor &color, qreal radius,
                                   qreal devicePixelRatio)
{
    // A model shape just big enough that the middle of each edge lies beyond the corners' reach: there the blurred
    // edge is the same all along, and the two points of it in the middle can stretch to any length.
    const int margin = int(marginFor(pen, radius));
    // With a corner radius of 10 and a margin of 13, the corner is 23, the side 48, the image 48 +
    // 26 = 74 points and the slice 36, which leaves 74 - 72 = 2 points in the middle.
    const int corner = int(std::ceil(cornerRadius)) + margin;
    const qreal side = 2.0 * corner + 2.0;
    const bool hollow = pen.style() != Qt::NoPen;
    QPainterPath shape;
    // The path runs half a pen's width inside the edge, so the stroke's outer side meets the edge
    // and keeps the asked corner radius.
    const qreal half = hollow ? pen.widthF() / 2 : 0.0;
    shape.addRoundedRect(QRectF(half, half, side - 2 * half, side - 2 * half), cornerRadius - half,
                         cornerRadius - half);
    const int pixels = int(std::lround((side + 2 * margin) * devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    paintShape(image, shape, pen, color, QPointF(margin, margin));
    blur(image, radius);

    SoftShadow shadow;
    shadow.image = image;
    shadow.origin = QPointF(-margin, -margin);
    shadow.margin = margin;
    shadow.slice = corner + margin;
    shadow.hollow = hollow;
    return shadow;
}

void SoftShadow::draw(QPainter &painter, const QRectF &shape) const
{
    if (isNull())
        return;
    if (slice == 0) {
        painter.drawImage(origin, image);
        return;
    }
    const QRectF outer = shape.adjusted(-margin, -margin, margin, margin);
    const qreal c = slice;
    // Corner pieces are never shrunk, and below this size they would overlap. It is the same limit
    // as minimumShape(), with the margins added on both sides.
    if (outer.width() < 2 * c || outer.height() < 2 * c)
        return;
    const qreal dpr = image.devicePixelRatio();
    const qreal full = 2 * c + 2; // the image's side in points, less rounding
    // Source columns and rows in points: the corner, the two-point middle, the corner.
    const qreal sourceX[] = {0, c, c + 2, full};
    const qreal targetX[] = {outer.left(), outer.left() + c, outer.right() - c, outer.right()};
    const qreal targetY[] = {outer.top(), outer.top() + c, outer.bottom() - c, outer.bottom()};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            if (row == 1 && column == 1 && hollow)
                continue; // the inside of a ring is empty
            const QRectF target(QPointF(targetX[column], targetY[row]), QPointF(targetX[column + 1], targetY[row + 1]));
            // The source rectangle is counted in image pixels, the target in points, hence the
            // ratio. At exactly the smallest size the middle targets have no extent and are
            // skipped.
            const QRectF source(QPointF(sourceX[column] * dpr, sourceX[row] * dpr),
                                QPointF(sourceX[column + 1] * dpr, sourceX[row + 1] * dpr));
            if (!target.isEmpty())
                painter.drawImage(target, image, source);
        }
}
