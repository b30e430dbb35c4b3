#pragma once

#include "ui/main/PaintedItemsAccessible.h"

#include <QAccessible>
#include <QRect>
#include <QStringList>

// What assistive technologies see of a tile grid: a list whose items are the tiles, each one element announced with
// the tile's sentence and marked selected when it is, whose actions are the tile's context menu's choices. The grid
// draws its tiles without widgets, so the items are made here, on demand, and dropped when the tiles change. `Grid` is
// the tile grid's type: made over it, this file needs nothing of the grid but the members it calls.
template <typename Grid>
class MediaTileGridAccessible : public PaintedItemsAccessible
{
public:
    explicit MediaTileGridAccessible(Grid *grid) : PaintedItemsAccessible(grid) {}

private:
    int itemCount() const override { return grid()->count(); }

    // One tile, whose actions are its context menu's choices.
    class TileItem : public PaintedItemsAccessible::Item
    {
    public:
        using Item::Item;

        QStringList actionNames() const override
        {
            return isValid() ? grid()->tileActions(id()) : QStringList();
        }

        void doAction(const QString &name) override
        {
            if (isValid())
                grid()->triggerTileAction(id(), name);
        }

        QString text(QAccessible::Text kind) const override
        {
            if (kind != QAccessible::Name || !isValid())
                return {};
            return grid()->tile(index()).accessibilityText();
        }

        QRect rect() const override
        {
            if (!isValid())
                return {};
            const QRect local = grid()->tileRect(index()).toAlignedRect();
            return QRect(grid()->viewport()->mapToGlobal(local.topLeft()), local.size());
        }

        QAccessible::State state() const override
        {
            QAccessible::State state;
            state.selectable = true;
            if (!isValid())
                return state;
            state.selected = grid()->isSelected(id());
            state.offscreen = !grid()->viewport()->rect().intersects(grid()->tileRect(index()).toAlignedRect());
            return state;
        }

    private:
        Grid *grid() const { return this->template owner<Grid>(); }
        QString id() const { return grid()->tileID(index()); }
    };

    QAccessibleInterface *makeItem(int index) const override { return new TileItem(grid(), index); }
    int itemAt(const QPoint &global) const override
    {
        return grid()->tileAt(grid()->viewport()->mapFromGlobal(global));
    }
    Grid *grid() const { return static_cast<Grid *>(widget()); }
};
