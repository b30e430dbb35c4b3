/*
 * Exposes the grid's painted tiles, which are not widgets, to assistive technologies as items
 * addressed by index. Each item keeps no tile data: it asks the grid for name, place, state and
 * actions on every call, so answers follow the current model and scroll position.
 */
#include "ui/main/MediaTileGridAccessible.h"

#include "ui/main/MediaTileGrid.h"

namespace {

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
        // Only the name has text; other kinds come back empty.
        if (kind != QAccessible::Name || !isValid())
            return {};
        return grid()->tile(index()).accessibilityText();
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = grid()->tileRect(index()).toAlignedRect();
        // Mapping moves just the corner; the size carries over unchanged.
        return QRect(grid()->viewport()->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.selectable = true;
        if (!isValid())
            return state;
        state.selected = grid()->isSelected(id());
        // A tile counts as offscreen only when no part of it overlaps the viewport, so a partly
        // scrolled one is still on screen.
        state.offscreen = !grid()->viewport()->rect().intersects(grid()->tileRect(index()).toAlignedRect());
        return state;
    }

private:
    MediaTileGrid *grid() const { return owner<MediaTileGrid>(); }
    // Looked up from the index each time, so callers check isValid() first.
    QString id() const { return grid()->tileID(index()); }
};

} // namespace

MediaTileGridAccessible::MediaTileGridAccessible(MediaTileGrid *grid) : PaintedItemsAccessible(grid) {}

void MediaTileGridAccessible::installFactory()
{
    installFactoryFor<MediaTileGrid, MediaTileGridAccessible>();
}

MediaTileGrid *MediaTileGridAccessible::grid() const
{
    return static_cast<MediaTileGrid *>(widget());
}

int MediaTileGridAccessible::childCount() const
{
    return grid()->count();
}

QAccessibleInterface *MediaTileGridAccessible::makeItem(int index) const
{
    return new TileItem(grid(), index);
}

int MediaTileGridAccessible::itemAt(const QPoint &global) const
{
    // tileAt() works in viewport coordinates, hence the conversion from global ones.
    return grid()->tileAt(grid()->viewport()->mapFromGlobal(global));
}
