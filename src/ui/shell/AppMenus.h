#pragma once

#include <functional>

class QMainWindow;
class QMenuBar;

// The commands of the main window's menu bar: File (settings, close, quit), Edit (the usual editing commands, for the
// focused field) and Help (support, acknowledgements, updates, about). A command whose action is not given stays in
// its menu, disabled; "Check for Updates…" without an action is hidden instead.
struct AppCommands
{
    std::function<void()> showSettings;
    std::function<void()> quit;
    std::function<void()> contactSupport;
    std::function<void()> reportBug;
    std::function<void()> tipJar;
    std::function<void()> showAcknowledgements;
    std::function<void()> checkForUpdates;
    std::function<void()> showAbout;
};

namespace AppMenus {

// Fills the window's menu bar. Each action's object name is its command ("settings", "quit", "acknowledgements"…).
void install(QMainWindow &window, const AppCommands &commands);

} // namespace AppMenus
