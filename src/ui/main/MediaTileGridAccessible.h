#pragma once

#include "ui/main/PaintedItemsAccessible.h"

class MediaTileGrid;

// What assistive technologies see of the tile grid: a list whose items are the tiles, each one element announced
// with the tile's sentence and marked selected when it is. The grid draws its tiles without widgets, so the items are
// made here, on demand, and dropped when the tiles change.
class MediaTileGridAccessible : public PaintedItemsAccessible
{
public:
    explicit MediaTileGridAccessible(MediaTileGrid *grid);

    // Installed once: makes this the interface of every MediaTileGrid.
    static void installFactory();

    int childCount() const override;

private:
    QAccessibleInterface *makeItem(int index) const override;
    int itemAt(const QPoint &global) const override;
    MediaTileGrid *grid() const;
};
