#pragma once

#include "ui/settings/SettingsTabRouter.h"
#include "ui/settings/SettingsWindow.h"

#include <QPointer>

#include <functional>
#include <memory>

class Defaults;

// The one settings window of the application and the router of its selected pane: made when first asked for,
// shown again afterwards. "Settings…" in the File menu and the tray, and every window that opens a given pane,
// come here. Main thread only.
class SettingsHost
{
public:
    SettingsHost(SettingsWindow::Sources sources, Defaults *defaults, SettingsWindow::Parts parts);
    ~SettingsHost();

    SettingsTabRouter &router() { return m_router; }
    // Opens the window on the stored pane, or brings it to the front.
    void show();
    // Stores the pane and opens the window on it.
    void show(SettingsTab tab);
    SettingsWindow *window() const { return m_window; }

    // Runs on the window once it is made: the place where panes built elsewhere (Naming) are given to it.
    std::function<void(SettingsWindow &)> configure;

private:
    SettingsWindow::Sources m_sources;
    SettingsTabRouter m_router;
    SettingsWindow::Parts m_parts;
    QPointer<SettingsWindow> m_window;
};
