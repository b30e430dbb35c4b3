#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWidget>

// A widget that paints its items itself, seen by assistive technologies as a list: there are no item widgets, so the
// items' interfaces are made on demand, kept by index, and dropped together when the items change. After the items
// come the menus open from the widget (an item's context menu).
class PaintedItemsAccessible : public QAccessibleWidget
{
public:
    ~PaintedItemsAccessible() override;

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

    // The items changed: the interfaces made for the old ones go.
    void forgetItems();

    // One painted item: a list item without children of its own, whose actions are the owner's choices for it.
    class Item : public QAccessibleInterface, public QAccessibleActionInterface
    {
    public:
        Item(QWidget *owner, int index) : m_owner(owner), m_index(index) {}

        // Still one of the owner's items: the owner is there and has at least this many.
        bool isValid() const override;
        QObject *object() const override { return nullptr; }
        QWindow *window() const override;
        QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_owner.data()); }
        QAccessibleInterface *child(int) const override { return nullptr; }
        int childCount() const override { return 0; }
        int indexOfChild(const QAccessibleInterface *) const override { return -1; }
        QAccessibleInterface *childAt(int, int) const override { return nullptr; }
        QAccessible::Role role() const override { return QAccessible::ListItem; }
        void setText(QAccessible::Text, const QString &) override {}
        void *interface_cast(QAccessible::InterfaceType type) override;
        QStringList keyBindingsForAction(const QString &) const override { return {}; }

    protected:
        int index() const { return m_index; }
        template <typename Owner>
        Owner *owner() const
        {
            return static_cast<Owner *>(m_owner.data());
        }

    private:
        QPointer<QWidget> m_owner;
        int m_index;
    };

    // Makes `Access` the interface of every widget of class `View`; installed once per pair.
    template <typename View, typename Access>
    static void installFactoryFor()
    {
        static const bool installed = [] {
            QAccessible::installFactory([](const QString &className, QObject *object) -> QAccessibleInterface * {
                if (className == QLatin1String(View::staticMetaObject.className()) && object && object->isWidgetType())
                    return new Access(static_cast<View *>(object));
                return nullptr;
            });
            return true;
        }();
        Q_UNUSED(installed);
    }

protected:
    explicit PaintedItemsAccessible(QWidget *widget);

    // How many items there are.
    virtual int itemCount() const = 0;
    // The interface of item `index`, which lies within itemCount().
    virtual QAccessibleInterface *makeItem(int index) const = 0;
    // The index of the item under a point on the screen, or -1.
    virtual int itemAt(const QPoint &global) const = 0;

private:
    mutable QHash<int, QAccessible::Id> m_items;
};
