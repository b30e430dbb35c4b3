/*
 * Checks that a shadow assembled from a small blurred model looks the same as one blurred from the
 * full outline. Both are painted onto equal transparent canvases and compared pixel by pixel, for
 * filled and stroked shapes.
 */
#include "ui/theme/SoftShadow.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace {

QImage drawn(const SoftShadow &shadow, const QRectF &shape, QSize canvas)
{
    QImage image(canvas * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    shadow.draw(painter, shape);
    return image;
}

// Compared as stored (premultiplied): near-transparent pixels have no meaningful colour of their own.
int largestDifference(const QImage &a, const QImage &b)
{
    // Only alpha and blue are compared because the shadows are pure blue. Both images must have
    // the same size, as the loops use the first one's bounds.
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            worst = std::max({worst, std::abs(qAlpha(p[x]) - qAlpha(q[x])), std::abs(qBlue(p[x]) - qBlue(q[x]))});
    }
    return worst;
}

} // namespace

// A panel's glow is cut from a small blurred model; drawn at any size it must match blurring the whole border.
TEST(SoftShadow, ARoundedRectangleCutInNineMatchesTheWholeBlur)
{
    for (const QRectF shape : {QRectF(20, 20, 230, 180), QRectF(20, 20, 81, 300)}) {
        for (const QPen &pen : {QPen(Qt::NoPen), QPen(Qt::black, 1.5)}) {
            QPainterPath path;
            // A stroke straddles its path, so the path is inset by half the pen: 1.5 gives 0.75
            // and a corner radius of 13.25, keeping the stroke's outer edge on the shape.
            const qreal half = pen.style() == Qt::NoPen ? 0 : pen.widthF() / 2;
            path.addRoundedRect(shape.adjusted(half, half, -half, -half), 14 - half, 14 - half);
            const SoftShadow whole = SoftShadow::make(path, pen, Qt::blue, 7, 2);
            const SoftShadow cut = SoftShadow::roundedRect(14, pen, Qt::blue, 7, 2);
            // Without a slice the comparison would not exercise the cut drawing.
            ASSERT_GT(cut.slice, 0);
            ASSERT_LE(cut.minimumShape().width(), shape.width());
            const QSize canvas = shape.adjusted(-20, -20, 20, 20).size().toSize() + QSize(40, 40);
            EXPECT_LE(largestDifference(drawn(whole, shape, canvas), drawn(cut, shape, canvas)), 3)
                << shape.width() << "x" << shape.height() << (pen.style() == Qt::NoPen ? " filled" : " ring");
        }
    }
}
