#pragma once

#include <functional>

class QWidget;

// The one place that finds, shows and opens the main and settings windows for code that is not a window itself: the
// tray menu, the launch rules, the model's requests and a second launch's "show". A window is the main window when its
// object name begins with "main"; the settings window never matches. Main thread only.
class WindowAccess
{
public:
    // Opens the main window when none is visible. Installed once the main window exists.
    std::function<void()> openAction;
    // Opens the settings window. Not installed while Orvel has no settings window: showSettings() then shows the main
    // window instead.
    std::function<void()> openSettingsAction;

    // The first visible top-level window whose object name begins with "main", minimised or not; else null.
    static QWidget *window();

    // Restores a minimised main window and brings it forward; with `activate` it also takes the keyboard focus. With
    // no visible main window, `openAction` opens it.
    void show(bool activate) const;
    void showSettings() const;
};
