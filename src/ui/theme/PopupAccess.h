#pragma once

#include <QAccessible>

class QString;
class QWidget;

// Puts a popup in the accessible tree while it is open. A popup, a popover or a hint is a window of its own, and Qt
// leaves a window out of its parent's accessible children (and a popup out of the application's windows too), so a
// screen reader walking the window never finds what the eye sees open. The control a popup opens from (the popup's
// parent widget) lists each of its open popups after its own children, and the popup names that control as its
// parent; opening a popup tells the screen reader it is there, closing it that it is gone.
namespace PopupAccess {

// Makes `control` list its open popups, with `role` (a button's press and checked state are kept). Call it in the
// control's constructor, before anything reads its accessible object: that object is made once.
void anchor(QWidget *control, QAccessible::Role role);

// Makes `popup`, a window whose parent widget was made an anchor, heard as `name` while it is open. Call it before
// the popup is first shown.
void popup(QWidget *popup, const QString &name);

} // namespace PopupAccess
