#pragma once

#include <QPoint>
#include <QSize>

class QWidget;

// Where a popup or window goes so that all of it is on the screen: popovers open under their anchor, and one that
// would run off the right or bottom edge of the screen's free area is moved back into it (above its anchor when there
// is no room below).
namespace ScreenFit {

// The top-left corner, in global coordinates, for a popup of `size` that wants `wanted` and hangs from `anchor`.
QPoint place(const QWidget *anchor, QPoint wanted, QSize size);
// What of the screen a popup window covers: its size with the frame the platform or window manager draws around it
// (moving a window places its frame's corner). Makes the popup's native window when it has none yet.
QSize outerSize(QWidget *popup);
// Places a window before it is first shown. Left to itself, a window manager puts a new window where there is room
// beside the others, or centres a dialog on its parent, which next to a large main window can be partly below the
// bottom edge. The window goes on the screen of the window the user works in instead, centred across and a quarter of
// the free height down, wholly on it with its frame: the frame is not known before the window is first shown, so the
// working window's frame stands in for it.
void placeNewWindow(QWidget *window);
// Moves a window on screen so that all of it, frame included, lies on the free area of the screen it is on, up and
// left as far as needed; a window larger than that area keeps its top-left corner on it.
void keepOnScreen(QWidget *window);

} // namespace ScreenFit
