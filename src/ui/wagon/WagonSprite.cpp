/*
 * Cuts a picture into rectangles around its visible pixels once, then blends only those on each
 * draw. fromImage() scans vertical bands and joins neighbours; drawSprite() moves the pieces into
 * place and clips them. Pieces are in image coordinates, so they hold only for the image they came
 * from.
 */
#include "ui/wagon/WagonSprite.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int chunkWidth = 32;

// The rows [top, bottom] of a column band that hold any coverage; top > bottom when there are none.
std::pair<int, int> inkedRows(const QImage &image, int x0, int x1)
{
    int top = image.height();
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        // Reading pixels as QRgb needs the 32-bit format fromImage() converts to beforehand.
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = x0; x < x1; ++x) {
            if (qAlpha(line[x]) != 0) {
                top = std::min(top, y);
                bottom = y;
                break;
            }
        }
    }
    return {top, bottom};
}

} // namespace

WagonSprite WagonSprite::fromImage(QImage image)
{
    WagonSprite sprite;
    sprite.image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage &img = sprite.image;
    // Column chunks with their inked rows, merged with their neighbour while that wastes little area.
    for (int x0 = 0; x0 < img.width(); x0 += chunkWidth) {
        const int x1 = std::min(x0 + chunkWidth, img.width());
        const auto [top, bottom] = inkedRows(img, x0, x1);
        if (top > bottom)
            continue;
        const QRect chunk(QPoint(x0, top), QPoint(x1 - 1, bottom));
        // Only touching bands may merge; an empty band between them leaves a gap and starts a new
        // piece.
        if (!sprite.pieces.empty() && sprite.pieces.back().right() + 1 == x0) {
            QRect &last = sprite.pieces.back();
            const QRect merged = last.united(chunk);
            const qint64 separate = qint64(last.width()) * last.height() + qint64(chunk.width()) * chunk.height();
            // Merges when the union is at most 1.25 times the separate areas. Heights 40 and 50
            // sharing rows give 3200 against 2880 and merge; 10 and 50 give 3200 against 1920 and
            // stay apart.
            if (qint64(merged.width()) * merged.height() * 4 <= separate * 5) {
                last = merged;
                continue;
            }
        }
        sprite.pieces.push_back(chunk);
    }
    return sprite;
}

void drawSprite(QPainter &painter, const WagonSprite &sprite, QPoint at, const QRect &within)
{
    for (const QRect &piece : sprite.pieces) {
        const QRect target = piece.translated(at).intersected(within);
        if (target.isEmpty())
            continue;
        painter.drawImage(target.topLeft(), sprite.image, target.translated(-at));
    }
}
