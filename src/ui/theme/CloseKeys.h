#pragma once

class QWidget;

// The keys a Linux desktop closes a window with: Ctrl+W, the close command, in every window a user may close; and
// Escape in a window that only shows or sets things (preferences, a viewer), where no edit or step is lost by it.
// Escape closes only when nothing inside the window took the key first: an open list, a hint or a field that
// cancels its own edit with Escape keeps it. Both close the window as its title bar's button does.
namespace CloseKeys {

enum class Escape { closes, passes };

void install(QWidget *window, Escape escape);

} // namespace CloseKeys
