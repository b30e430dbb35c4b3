/*
 * Works out the tile grid's geometry by arithmetic alone. of() turns a view's width and tile count
 * into a Grid, and the remaining functions place, hit-test and cull tiles from it. A Grid must be
 * made again when the width or the count changes, since nothing is kept between calls.
 */
#include "ui/main/MediaTileLayout.h"

#include "ui/main/MediaTilePainter.h"

#include <algorithm>

namespace MediaTileLayout {

int columns(double width)
{
    if (width <= 0)
        return 1;
    return std::max(1, int((width - 2 * margin + spacing) / (minimumColumn + spacing)));
}

Grid of(double width, int count)
{
    Grid g;
    g.columns = columns(width);
    const double inner = std::max(0.0, width - 2 * margin);
    // At width 600, four columns share 584 less 24 of spacing, so 140 each; at 280, the single
    // column stops at 200 and starts at 40.
    g.columnWidth = std::clamp((inner - (g.columns - 1) * spacing) / g.columns, 1.0, maximumColumn);
    const double used = g.columns * g.columnWidth + (g.columns - 1) * spacing;
    g.left = margin + std::max(0.0, (inner - used) / 2);
    g.rowHeight = MediaTilePainter::height(g.columnWidth);
    const qsizetype rows = (count + g.columns - 1) / g.columns;
    g.contentHeight = rows == 0 ? 0 : 2 * margin + rows * g.rowHeight + (rows - 1) * spacing;
    return g;
}

QRectF tileRect(const Grid &g, int index, double top)
{
    const int row = index / g.columns;
    const int column = index % g.columns;
    return {g.left + column * (g.columnWidth + spacing), margin + row * g.pitch() - top, g.columnWidth, g.rowHeight};
}

int tileAt(const Grid &g, QPointF point, double top, int count)
{
    const double y = point.y() + top - margin;
    const double x = point.x() - g.left;
    // This test comes before the casts: int() truncates toward zero, so a point just left of the
    // grid would land in column 0.
    if (x < 0 || y < 0)
        return -1;
    const int column = int(x / (g.columnWidth + spacing));
    const int row = int(y / g.pitch());
    if (column >= g.columns || x - column * (g.columnWidth + spacing) > g.columnWidth
        || y - row * g.pitch() > g.rowHeight)
        return -1;
    const int index = row * g.columns + column;
    return index < count ? index : -1;
}

Rows rowsInView(const Grid &g, double top, double height)
{
    // Nothing here bounds the last row by the tile count, so it can lie past the last tile.
    return {std::max(0, int((top - margin) / g.pitch())), int((top + height - margin) / g.pitch())};
}

bool rowIsInView(const Grid &g, int row, double top, double height)
{
    const double rowTop = margin + row * g.pitch();
    return rowTop + g.rowHeight > top && rowTop < top + height;
}

} // namespace MediaTileLayout
