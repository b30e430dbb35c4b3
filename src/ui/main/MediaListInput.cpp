/*
 * Turns modifiers, keys and menu choices into calls on a MediaSelection, and keeps no state of its
 * own. The context menu and the two functions for named actions all read
 * selection.menuEntries(id), so they offer the same titles for the same item. showMenu and
 * doAction both end in selection.trigger with the chosen entry's action.
 */
#include "ui/main/MediaListInput.h"

#include "app/media/MediaSelection.h"

#include <QMenu>

namespace MediaListInput {

ClipSelection::Modifier modifierOf(Qt::KeyboardModifiers modifiers)
{
    // Control is tested first, so Ctrl+Shift counts as command.
    if (modifiers & Qt::ControlModifier)
        return ClipSelection::Modifier::command;
    if (modifiers & Qt::ShiftModifier)
        return ClipSelection::Modifier::shift;
    return ClipSelection::Modifier::none;
}

bool navigate(MediaSelection &selection, int key, int rowStride)
{
    switch (key) {
    case Qt::Key_Space:
        selection.pressSpace();
        return true;
    case Qt::Key_Up:
        // With a stride of 4, Up moves by -4 and Down by 4.
        selection.move(-rowStride);
        return true;
    case Qt::Key_Down:
        selection.move(rowStride);
        return true;
    case Qt::Key_Left:
        selection.move(-1);
        return true;
    case Qt::Key_Right:
        selection.move(1);
        return true;
    case Qt::Key_Escape:
        selection.escape();
        return true;
    default:
        return false;
    }
}

void showMenu(MediaSelection &selection, const QString &id, const QPoint &globalPosition, QWidget *parent)
{
    QMenu menu(parent);
    const QList<MediaSelection::MenuEntry> entries = selection.menuEntries(id);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const MediaSelection::MenuEntry entry = entries.at(i);
        // The entry and the id are captured by copy, as the entry ends with this pass of the loop.
        // The selection is captured by reference and must outlive the menu.
        menu.addAction(entry.title, parent, [&selection, entry, id] { selection.trigger(entry.action, id); });
        if (i == 0)
            menu.addSeparator();
    }
    menu.exec(globalPosition);
}

QStringList actionNames(const MediaSelection &selection, const QString &id)
{
    QStringList names;
    for (const MediaSelection::MenuEntry &entry : selection.menuEntries(id))
        names << entry.title;
    return names;
}

void doAction(MediaSelection &selection, const QString &id, const QString &name)
{
    for (const MediaSelection::MenuEntry &entry : selection.menuEntries(id)) {
        // The first entry with this title wins; a name that is no longer offered does nothing.
        if (entry.title == name) {
            selection.trigger(entry.action, id);
            return;
        }
    }
}

} // namespace MediaListInput
