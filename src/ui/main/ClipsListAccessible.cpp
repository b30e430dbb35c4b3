/*
 * Answers assistive technologies from the live list view. A RowItem is made for a row number and
 * fetches the model index, the item's id and the selection when asked, so its answers follow the
 * view's present state. Its actions go through the two static functions, which use the titles of
 * the context menu's entries as action names.
 */
#include "ui/main/ClipsListAccessible.h"

#include "app/media/MediaSelection.h"
#include "ui/main/models/ClipsListModel.h"
#include "ui/main/ClipsListView.h"

namespace {

// One row, whose actions are its context menu's choices.
class RowItem : public PaintedItemsAccessible::Item
{
public:
    using Item::Item;

    // Gives a name and nothing else; the words are the model's own sentence for the row.
    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !isValid())
            return {};
        return modelIndex().data(Qt::AccessibleTextRole).toString();
    }

    // visualRect() is in the viewport's coordinates, so the viewport, not the list, maps it to the
    // screen.
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = list()->visualRect(modelIndex());
        return QRect(list()->viewport()->mapToGlobal(local.topLeft()), local.size());
    }

    // Selection and focus come from the stage's own selection, not from Qt's selection model. A
    // row counts as focused when the list has the keyboard and the selection's focus is on that
    // row's item.
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.selectable = true;
        if (!isValid())
            return state;
        const ClipSelection &selection = list()->selection().selection();
        state.selected = selection.selected.contains(id());
        state.focused = list()->hasFocus() && selection.focus == id();
        state.offscreen = !list()->viewport()->rect().intersects(list()->visualRect(modelIndex()));
        return state;
    }

    QStringList actionNames() const override
    {
        return isValid() ? ClipsListAccessible::actionNames(list()->selection(), id()) : QStringList();
    }

    void doAction(const QString &name) override
    {
        if (isValid())
            ClipsListAccessible::doAction(list()->selection(), id(), name);
    }

private:
    ClipsListView *list() const { return owner<ClipsListView>(); }
    QModelIndex modelIndex() const { return list()->listModel()->index(index()); }
    QString id() const { return modelIndex().data(Qt::UserRole).toString(); }
};

} // namespace

ClipsListAccessible::ClipsListAccessible(ClipsListView *list) : PaintedItemsAccessible(list) {}

void ClipsListAccessible::installFactory()
{
    installFactoryFor<ClipsListView, ClipsListAccessible>();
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

// The reverse of RowItem::rect(): a screen point is mapped into the viewport, and -1 means that no
// row lies there.
int ClipsListAccessible::itemAt(const QPoint &global) const
{
    const QModelIndex index = list()->indexAt(list()->viewport()->mapFromGlobal(global));
    return index.isValid() ? index.row() : -1;
}

QStringList ClipsListAccessible::actionNames(const MediaSelection &selection, const QString &id)
{
    QStringList names;
    for (const MediaSelection::MenuEntry &entry : selection.menuEntries(id))
        names << entry.title;
    return names;
}

// The title is the key: the first entry bearing it is run, and a title no longer offered does
// nothing.
void ClipsListAccessible::doAction(MediaSelection &selection, const QString &id, const QString &name)
{
    // Looked up again when asked: the choices a row offers change with the session.
    for (const MediaSelection::MenuEntry &entry : selection.menuEntries(id)) {
        if (entry.title == name) {
            selection.trigger(entry.action, id);
            return;
        }
    }
}
