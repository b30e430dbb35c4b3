#pragma once

#include <QAccessible>
#include <QList>

class QString;
class QWidget;

// Puts a popup in the accessible tree while it is open. A popup, a popover or a hint is a window of its own, and Qt
// leaves a window out of its parent's accessible children (and a popup out of the application's windows too), so a
// screen reader walking the window never finds what the eye sees open. The control a popup opens from (the popup's
// parent widget) lists each of its open popups after its own children, and the popup names that control as its
// parent; opening a popup tells the screen reader it is there, closing it that it is gone. A menu opened from a control
// (a context menu, a tool button's menu) is heard the same way, unmarked, under its control, as a menu whose items are
// heard by their text (MenuAccessible); every widget of a class of ours that Qt gives no interface of its own lists
// the menus open from it, and any other control (a tool button) is made an anchor.
namespace PopupAccess {

// Makes `control` list its open popups and menus, with `role` (a button's press and checked state are kept; a tool
// button whose press opens its menu opens it when pressed from the reader). Call it in the control's constructor,
// before anything reads its accessible object (setting a text may): that object is made once.
void anchor(QWidget *control, QAccessible::Role role);

// The popups and menus open from `control`, for a control whose interface is its own (a painted list): it lists them
// after its own children, as an anchor does.
QList<QWidget *> openFrom(const QWidget *control);

// Makes `popup`, a window whose parent widget was made an anchor, heard as `name` while it is open. Call it before
// the popup is first shown.
void popup(QWidget *popup, const QString &name);

} // namespace PopupAccess
