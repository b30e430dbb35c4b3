#include "ui/main/PaintedItemsAccessible.h"

#include <QWindow>

PaintedItemsAccessible::PaintedItemsAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::List) {}

PaintedItemsAccessible::~PaintedItemsAccessible()
{
    forgetItems();
}

QAccessibleInterface *PaintedItemsAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    if (const auto found = m_items.constFind(index); found != m_items.constEnd())
        return QAccessible::accessibleInterface(*found);
    QAccessibleInterface *item = makeItem(index);
    m_items.insert(index, QAccessible::registerAccessibleInterface(item));
    return item;
}

int PaintedItemsAccessible::indexOfChild(const QAccessibleInterface *child) const
{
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
    const QAccessibleInterface *owner = parent();
    return m_owner && owner && m_index < owner->childCount();
}

QWindow *PaintedItemsAccessible::Item::window() const
{
    return m_owner ? m_owner->window()->windowHandle() : nullptr;
}

void *PaintedItemsAccessible::Item::interface_cast(QAccessible::InterfaceType type)
{
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
}
