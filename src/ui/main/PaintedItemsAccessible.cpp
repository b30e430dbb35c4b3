/*
 * Presents painted items and open popups as one run of accessible children: indexes 0 to
 * itemCount() - 1 are items, later ones are popups. Item interfaces are made when first asked for
 * and registered with QAccessible, while m_items keeps just their ids by index. Subclasses supply
 * the count, the interfaces and the hit test. forgetItems has to run when the items change, or
 * child would go on returning interfaces made for the old ones.
 */
#include "ui/main/PaintedItemsAccessible.h"

#include "ui/theme/PopupAccess.h"

#include <QWindow>

PaintedItemsAccessible::PaintedItemsAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::List) {}

PaintedItemsAccessible::~PaintedItemsAccessible()
{
    forgetItems();
}

int PaintedItemsAccessible::childCount() const
{
    return itemCount() + int(PopupAccess::openFrom(widget()).size());
}

QAccessibleInterface *PaintedItemsAccessible::child(int index) const
{
    const int items = itemCount();
    if (index >= items) {
        const QList<QWidget *> open = PopupAccess::openFrom(widget());
        // With 3 items, index 4 is the second open popup; an index past the last popup gives null.
        return index - items < open.size() ? QAccessible::queryAccessibleInterface(open.at(index - items)) : nullptr;
    }
    if (index < 0)
        return nullptr;
    if (const auto found = m_items.constFind(index); found != m_items.constEnd())
        return QAccessible::accessibleInterface(*found);
    QAccessibleInterface *item = makeItem(index);
    // Registering hands the interface to QAccessible's cache, which owns it until forgetItems
    // deletes it by id.
    m_items.insert(index, QAccessible::registerAccessibleInterface(item));
    return item;
}

int PaintedItemsAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // Popups are real widgets and are found through their object. Painted items return a null
    // object, so they fall through to the search by interface below.
    if (child && child->object() && child->object()->isWidgetType()) {
        const qsizetype at = PopupAccess::openFrom(widget()).indexOf(static_cast<QWidget *>(child->object()));
        return at < 0 ? -1 : itemCount() + int(at);
    }
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        if (QAccessible::accessibleInterface(it.value()) == child)
            return it.key();
    }
    return -1;
}

QAccessibleInterface *PaintedItemsAccessible::childAt(int x, int y) const
{
    const int index = itemAt(QPoint(x, y));
    return index >= 0 ? child(index) : nullptr;
}

void PaintedItemsAccessible::forgetItems()
{
    for (const QAccessible::Id id : std::as_const(m_items))
        QAccessible::deleteAccessibleInterface(id);
    m_items.clear();
}

bool PaintedItemsAccessible::Item::isValid() const
{
    // The cast yields null when the widget's interface is of another kind, and the item then
    // counts as invalid.
    const auto *owner = dynamic_cast<const PaintedItemsAccessible *>(parent());
    return m_owner && owner && m_index < owner->itemCount();
}

QWindow *PaintedItemsAccessible::Item::window() const
{
    return m_owner ? m_owner->window()->windowHandle() : nullptr;
}

void *PaintedItemsAccessible::Item::interface_cast(QAccessible::InterfaceType type)
{
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
}
