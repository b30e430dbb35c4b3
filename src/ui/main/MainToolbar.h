#pragma once

#include "ui/theme/ThemeWatcher.h"

#include <QFrame>
#include <QPointer>
#include <QToolBar>

#include <functional>

class MainWindowModel;
class QAction;

// The main window's toolbar: room for the preset menu, then "Recent Offloads", which toggles the model's
// recent-offloads flag and shows the recent offloads in a popup under its button while the flag is set, and
// "Settings". Closing the popup (a click outside, Escape) clears the flag.
class MainToolbar : public QToolBar
{
    Q_OBJECT

public:
    explicit MainToolbar(MainWindowModel &model, QWidget *parent = nullptr);

    QAction *recentAction() const { return m_recent; }
    QAction *settingsAction() const { return m_settings; }
    // The placeholder the preset menu replaces (object name "presetSwitcher").
    QWidget *presetSwitcher() const { return m_presetSwitcher; }
    // The popup, once a view for it was given.
    QFrame *recentPopup() const { return m_popup; }

    void setPresetSwitcher(QWidget *switcher);
    // The content of the recent-offloads popup; the toolbar takes it over.
    void setRecentOffloadsView(QWidget *view);
    // What "Settings" does; the action is disabled until it is given.
    void setOpenSettings(std::function<void()> open);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    // Draws the buttons' symbols in the palette's button text colour, again whenever the palette or the style changes:
    // the symbols are pictures, and a picture does not follow the palette by itself.
    void paintIcons();

    MainWindowModel &m_model;
    QAction *m_recent = nullptr;
    QAction *m_settings = nullptr;
    QAction *m_presetAction;
    QWidget *m_presetSwitcher;
    QPointer<QFrame> m_popup;
    std::function<void()> m_openSettings;
    ThemeWatcher m_theme{this, [this] { paintIcons(); }};
};
