#pragma once

#include "ui/settings/FolderDialog.h"
#include "ui/settings/GeneralSettingsView.h"
#include "ui/settings/PresetParts.h"
#include "ui/settings/PresetWriteBack.h"
#include "ui/settings/SettingsTab.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>

class DestinationController;
class LoginItem;
class QStackedWidget;
class SettingsTabStrip;
class SettingsTabRouter;
class ThemeEnvironment;

// The settings window: a strip of seven tabs over their panes, in a fixed order. The selected tab is the only state
// of the window; it lives under "settingsTab" through the router, so the window reopens on the pane last looked at
// and follows another window that asks for a pane while it is open. The window takes the width of the selected pane
// and the height of the tallest.
class SettingsWindow : public QWidget
{
    Q_OBJECT

public:
    // What the panes show and change; all of it outlives the window.
    struct Sources
    {
        PresetParts presets; // with the settings, the favorites and the cameras the other panes show
        LoginItem &loginItem;
        DestinationController &destination;
    };

    struct Parts
    {
        GeneralSettingsView::Options general;
        FolderDialog::Chooser chooseFolder; // the folder dialog when empty
        ThemeEnvironment *theme = nullptr; // the environment the window lives in when empty
    };

    SettingsWindow(Sources sources, SettingsTabRouter &router, Parts parts, QWidget *parent = nullptr);

    // Replaces the pane of a tab, such as the Naming pane, which comes from elsewhere. The window owns it.
    void setPane(SettingsTab tab, QWidget *pane);
    QWidget *pane(SettingsTab tab) const { return m_panes.value(tab); }
    ~SettingsWindow() override;
    SettingsTab currentTab() const { return m_current; }
    SettingsTabStrip *tabBar() const { return m_tabs; }

    // Shows the window on the stored pane, or brings it to the front.
    void open();

private:
    void show(SettingsTab tab);
    void fitToPane();
    // Before it is first shown: where the window opens.
    void placeOnScreen();

    SettingsTabRouter &m_router;
    std::unique_ptr<ControllerPresetSetup> m_presetSetup;
    SettingsTabStrip *m_tabs;
    QStackedWidget *m_stack;
    QHash<SettingsTab, QWidget *> m_panes;
    SettingsTab m_current = SettingsTab::general;
    bool m_placed = false;
};
