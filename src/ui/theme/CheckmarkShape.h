#pragma once

#include <QPainterPath>
#include <QRectF>

// The check mark: an open path from a little below the middle of the left edge down to the bottom vertex and up to
// the top-right corner.
namespace CheckmarkShape {

QPainterPath path(const QRectF &rect);
// The first `fraction` (0 to 1) of the path's length, for a mark that draws itself.
QPainterPath trimmed(const QRectF &rect, double fraction);

} // namespace CheckmarkShape
