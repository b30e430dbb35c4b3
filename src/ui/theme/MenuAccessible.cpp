/*
 * Builds the tree a screen reader walks through a menu. MenuAccessible answers for the menu itself
 * and makes a MenuItem for an action when its child is first asked for, registers it with Qt and
 * remembers its id in m_items. Child indices are positions in QMenu::actions(), hidden actions and
 * separators included, and child, indexOfChild and childAt must all count that way. An item holds
 * its menu and action weakly and turns invalid once either is gone or the action has left the
 * menu.
 */
#include "ui/theme/MenuAccessible.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWindow>

namespace {

// What a menu shows of an action's text: "&" marks the shortcut, "&&" is an ampersand.
QString shown(QString text)
{
    // The search resumes one past the removed mark, so the character behind it is kept even if it
    // is another ampersand: "&Open" gives "Open" and "R&&D" gives "R&D".
    for (qsizetype at = text.indexOf(u'&'); at >= 0 && at < text.size(); at = text.indexOf(u'&', at + 1))
        text.remove(at, 1);
    return text;
}

// An action may sit in several menus, so an item stands for the pair of menu and action, and its
// geometry and focus come from that one menu.
class MenuItem : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    MenuItem(QMenu *menu, QAction *action) : m_menu(menu), m_action(action) {}

    bool isValid() const override { return m_menu && m_action && m_menu->actions().contains(m_action.data()); }
    QObject *object() const override { return m_action; }
    QWindow *window() const override { return m_menu ? m_menu->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_menu.data()); }
    int childCount() const override { return isValid() && m_action->menu() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 && childCount() == 1 ? QAccessible::queryAccessibleInterface(m_action->menu()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && childCount() == 1 && child->object() == m_action->menu() ? 0 : -1;
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override
    {
        return m_action && m_action->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return shown(m_action->text());
        if (t == QAccessible::Accelerator)
            return m_action->shortcut().toString(QKeySequence::NativeText);
        // QAction derives a tooltip from its text when none is set; one equal to the name is left
        // out so that it is not read twice.
        if (t == QAccessible::Description && m_action->toolTip() != shown(m_action->text()))
            return m_action->toolTip();
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = m_menu->actionGeometry(m_action);
        return QRect(m_menu->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.invisible = !m_action->isVisible() || !m_menu->isVisible();
        state.disabled = !m_action->isEnabled();
        state.focusable = !m_action->isSeparator();
        state.focused = m_menu->activeAction() == m_action;
        state.hotTracked = state.focused;
        state.checkable = m_action->isCheckable();
        state.checked = m_action->isChecked();
        state.hasPopup = m_action->menu() != nullptr;
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast to the exact base matters: with two base classes the action part has its own
        // address, which a void pointer could not recover later.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        // doAction looks its name up in this list, so an empty list also keeps a stale, disabled
        // or separator item from being pressed.
        if (!isValid() || m_action->isSeparator() || !m_action->isEnabled())
            return {};
        return {m_action->menu() ? showMenuAction() : pressAction()};
    }
    // As a click on it does: the menu closes and the item acts; a submenu opens.
    void doAction(const QString &name) override
    {
        if (!actionNames().contains(name))
            return;
        if (QMenu *sub = m_action->menu()) {
            m_menu->setActiveAction(m_action);
            sub->popup(m_menu->mapToGlobal(m_menu->actionGeometry(m_action).topRight()));
            return;
        }
        // Closing the menu can run handlers that delete the action or this item, so the action is
        // held weakly in a local and no member is touched after close().
        QPointer<QAction> chosen = m_action;
        m_menu->close();
        if (chosen)
            chosen->trigger();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<QMenu> m_menu;
    QPointer<QAction> m_action;
};

} // namespace

MenuAccessible::MenuAccessible(QMenu *menu) : QAccessibleWidget(menu, QAccessible::PopupMenu) {}

// Removes the items child() registered, but only where the id still leads to an item for the
// action it was stored under.
MenuAccessible::~MenuAccessible()
{
    // An item whose action went has gone with it.
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
        if (QAccessibleInterface *item = QAccessible::accessibleInterface(it.value()); item && item->object() == it.key())
            QAccessible::deleteAccessibleInterface(it.value());
}

QMenu *MenuAccessible::menu() const
{
    return static_cast<QMenu *>(widget());
}

QAccessibleInterface *MenuAccessible::parent() const
{
    // A menu without a parent widget hangs under the application.
    QWidget *control = menu()->parentWidget();
    return QAccessible::queryAccessibleInterface(control ? static_cast<QObject *>(control) : qApp);
}

int MenuAccessible::childCount() const
{
    return int(menu()->actions().size());
}

QAccessibleInterface *MenuAccessible::child(int index) const
{
    const QList<QAction *> actions = menu()->actions();
    if (index < 0 || index >= actions.size())
        return nullptr;
    QAction *action = actions.at(index);
    // The key is a bare address that a new action may reuse after the old one is deleted. The old
    // item's weak pointer is null by then, so the comparison fails and a fresh item replaces the
    // entry.
    if (const auto found = m_items.constFind(action); found != m_items.constEnd())
        if (QAccessibleInterface *item = QAccessible::accessibleInterface(*found); item && item->object() == action)
            return item;
    auto *item = new MenuItem(menu(), action);
    // Registering hands the item to Qt, which may drop it by itself; the id can be looked up again
    // later, where a kept pointer could dangle.
    m_items.insert(action, QAccessible::registerAccessibleInterface(item));
    return item;
}

int MenuAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // A submenu is the child of its item, not of this menu.
    if (!child || child->role() == QAccessible::PopupMenu)
        return -1;
    return int(menu()->actions().indexOf(qobject_cast<QAction *>(child->object())));
}

QAccessibleInterface *MenuAccessible::childAt(int x, int y) const
{
    QAction *action = menu()->actionAt(menu()->mapFromGlobal(QPoint(x, y)));
    return action ? child(int(menu()->actions().indexOf(action))) : nullptr;
}

QString MenuAccessible::text(QAccessible::Text t) const
{
    QString text = QAccessibleWidget::text(t);
    if (t == QAccessible::Name && text.isEmpty())
        text = shown(menu()->title());
    return text;
}
