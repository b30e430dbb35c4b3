#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

class MediaTileGrid;

// What assistive technologies see of the tile grid: a list whose items are the tiles, each one element announced
// with the tile's sentence and marked selected when it is. The grid draws its tiles without widgets, so the items are
// made here, on demand, and dropped when the tiles change.
class MediaTileGridAccessible : public QAccessibleWidget
{
public:
    explicit MediaTileGridAccessible(MediaTileGrid *grid);
    ~MediaTileGridAccessible() override;

    // Installed once: makes this the interface of every MediaTileGrid.
    static void installFactory();

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

    // The tiles changed: the items made for the old ones go.
    void forgetItems();

private:
    MediaTileGrid *grid() const;

    mutable QHash<int, QAccessible::Id> m_items;
};
