#pragma once

#include <QAccessibleWidget>
#include <QHash>

class QAction;
class QMenu;

// A menu opened from a control (a context menu, a tool button's menu), as a screen reader meets it: a menu whose way
// up leads to the control it opened from (Qt's own leads to the application, which does not list it), whose children
// are its items, one per action as Qt counts them (so that Qt's focus events name the right item), each by its text,
// with its state and its press. Submenus are items with the submenu as their child.
class MenuAccessible : public QAccessibleWidget
{
public:
    explicit MenuAccessible(QMenu *menu);
    ~MenuAccessible() override;

    QAccessibleInterface *parent() const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QString text(QAccessible::Text t) const override;

private:
    QMenu *menu() const;

    mutable QHash<QAction *, QAccessible::Id> m_items;
};
