#pragma once

#include <QPointF>
#include <QRectF>

// Where the tiles of the media grid lie in a view of a given width: columns at least 132 and at most 200 points wide,
// 8 points apart, inside an 8-point margin, centred when the widest columns leave room; rows one tile high. Positions
// are in content coordinates (y from the top of the first row's margin); a view scrolled down by `top` shows them
// `top` higher.
namespace MediaTileLayout {

constexpr double minimumColumn = 132;
constexpr double maximumColumn = 200;
constexpr double spacing = 8;
constexpr double margin = 8;

struct Grid
{
    int columns = 1;
    double columnWidth = minimumColumn;
    double rowHeight = 0;
    double left = margin;
    double contentHeight = 0;

    double pitch() const { return rowHeight + spacing; }
};

// max(1, ⌊(width − 16 + 8) ÷ 140⌋).
int columns(double width);
// The grid of `count` tiles in a view `width` wide.
Grid of(double width, int count);
// The tile at `index` in a view scrolled down by `top`.
QRectF tileRect(const Grid &grid, int index, double top);
// The tile under a point of a view scrolled down by `top`; -1 in the spacing or past the last of `count` tiles.
int tileAt(const Grid &grid, QPointF point, double top, int count);

// The rows a view `height` high, scrolled down by `top`, may show: the first may lie wholly in the spacing above
// the top edge.
struct Rows
{
    int first = 0;
    int last = -1;
};
Rows rowsInView(const Grid &grid, double top, double height);
// Whether a row of those lies at least partly in the view.
bool rowIsInView(const Grid &grid, int row, double top, double height);

} // namespace MediaTileLayout
