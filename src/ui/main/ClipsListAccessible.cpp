#include "ui/main/ClipsListAccessible.h"

#include "app/MediaStageModel.h"
#include "ui/main/ClipsListModel.h"
#include "ui/main/ClipsListView.h"

#include <QPointer>

namespace {

// One row: a list item without children of its own, whose actions are its context menu's choices.
class RowItem : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    RowItem(ClipsListView *list, int row) : m_list(list), m_row(row) {}

    bool isValid() const override { return m_list && m_row < m_list->listModel()->rowCount(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_list.data()); }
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

    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !isValid())
            return {};
        return index().data(Qt::AccessibleTextRole).toString();
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = m_list->visualRect(index());
        return QRect(m_list->viewport()->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.selectable = true;
        if (!isValid())
            return state;
        const ClipSelection &selection = m_list->stage().selection();
        state.selected = selection.selected.contains(id());
        state.focused = m_list->hasFocus() && selection.focus == id();
        state.offscreen = !m_list->viewport()->rect().intersects(m_list->visualRect(index()));
        return state;
    }

    QStringList actionNames() const override
    {
        return isValid() ? ClipsListAccessible::actionNames(m_list->stage(), id()) : QStringList();
    }

    void doAction(const QString &name) override
    {
        if (isValid())
            ClipsListAccessible::doAction(m_list->stage(), id(), name);
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QModelIndex index() const { return m_list->listModel()->index(m_row); }
    QString id() const { return index().data(Qt::UserRole).toString(); }

    QPointer<ClipsListView> m_list;
    int m_row;
};

QAccessibleInterface *makeInterface(const QString &className, QObject *object)
{
    if (className == u"ClipsListView" && object && object->isWidgetType())
        return new ClipsListAccessible(static_cast<ClipsListView *>(object));
    return nullptr;
}

} // namespace

ClipsListAccessible::ClipsListAccessible(ClipsListView *list) : PaintedItemsAccessible(list) {}

void ClipsListAccessible::installFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(makeInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

ClipsListView *ClipsListAccessible::list() const
{
    return static_cast<ClipsListView *>(widget());
}

int ClipsListAccessible::childCount() const
{
    return list()->listModel()->rowCount();
}

QAccessibleInterface *ClipsListAccessible::makeItem(int index) const
{
    return new RowItem(list(), index);
}

int ClipsListAccessible::itemAt(const QPoint &global) const
{
    const QModelIndex index = list()->indexAt(list()->viewport()->mapFromGlobal(global));
    return index.isValid() ? index.row() : -1;
}

QStringList ClipsListAccessible::actionNames(MediaStageModel &stage, const QString &id)
{
    QStringList names;
    for (const MediaStageModel::MenuEntry &entry : stage.menuEntries(id))
        names << entry.title;
    return names;
}

void ClipsListAccessible::doAction(MediaStageModel &stage, const QString &id, const QString &name)
{
    // Looked up again when asked: the choices a row offers change with the session.
    for (const MediaStageModel::MenuEntry &entry : stage.menuEntries(id)) {
        if (entry.title == name) {
            stage.trigger(entry.action, id);
            return;
        }
    }
}
