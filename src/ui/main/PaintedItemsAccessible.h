#pragma once

#include <QAccessibleWidget>
#include <QHash>

// A widget that paints its items itself, seen by assistive technologies as a list: there are no item widgets, so the
// items' interfaces are made on demand, kept by index, and dropped together when the items change.
class PaintedItemsAccessible : public QAccessibleWidget
{
public:
    ~PaintedItemsAccessible() override;

    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

    // The items changed: the interfaces made for the old ones go.
    void forgetItems();

protected:
    explicit PaintedItemsAccessible(QWidget *widget);

    // The interface of item `index`, which lies within childCount().
    virtual QAccessibleInterface *makeItem(int index) const = 0;
    // The index of the item under a point on the screen, or -1.
    virtual int itemAt(const QPoint &global) const = 0;

private:
    mutable QHash<int, QAccessible::Id> m_items;
};
