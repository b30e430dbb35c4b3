#include "ui/main/MediaTileGridAccessible.h"

#include "ui/main/MediaTileGrid.h"

#include <QPointer>

namespace {

// One tile: a list item without children of its own, whose actions are its context menu's choices.
class TileItem : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    TileItem(MediaTileGrid *grid, int index) : m_grid(grid), m_index(index) {}

    bool isValid() const override { return m_grid && m_index < m_grid->tiles().size(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_grid ? m_grid->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_grid.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString &) override {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        return isValid() ? m_grid->tileActions(id()) : QStringList();
    }

    void doAction(const QString &name) override
    {
        if (isValid())
            m_grid->triggerTileAction(id(), name);
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !isValid())
            return {};
        return m_grid->tiles().at(m_index).accessibilityText();
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = m_grid->tileRect(m_index).toAlignedRect();
        return QRect(m_grid->viewport()->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.selectable = true;
        if (!isValid())
            return state;
        state.selected = m_grid->isSelected(m_grid->tiles().at(m_index).clip.relativePath);
        state.offscreen = !m_grid->viewport()->rect().intersects(m_grid->tileRect(m_index).toAlignedRect());
        return state;
    }

private:
    QString id() const { return m_grid->tiles().at(m_index).clip.relativePath; }

    QPointer<MediaTileGrid> m_grid;
    int m_index;
};

QAccessibleInterface *makeInterface(const QString &className, QObject *object)
{
    if (className == u"MediaTileGrid" && object && object->isWidgetType())
        return new MediaTileGridAccessible(static_cast<MediaTileGrid *>(object));
    return nullptr;
}

} // namespace

MediaTileGridAccessible::MediaTileGridAccessible(MediaTileGrid *grid) : PaintedItemsAccessible(grid) {}

void MediaTileGridAccessible::installFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(makeInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

MediaTileGrid *MediaTileGridAccessible::grid() const
{
    return static_cast<MediaTileGrid *>(widget());
}

int MediaTileGridAccessible::childCount() const
{
    return int(grid()->tiles().size());
}

QAccessibleInterface *MediaTileGridAccessible::makeItem(int index) const
{
    return new TileItem(grid(), index);
}

int MediaTileGridAccessible::itemAt(const QPoint &global) const
{
    return grid()->tileAt(grid()->viewport()->mapFromGlobal(global));
}
