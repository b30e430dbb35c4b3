#pragma once

#include "scanning/CardRef.h"
#include "ui/shell/MenuBarItem.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

class AppSettings;
class CardController;
class ImportPrompter;
class QAction;
class VolumeWatcher;
class QMenu;
class WindowAccess;

// Orvel's icon in the desktop's tray, present while the settings ask for it ("Keep Orvel running" and "Show icon" both
// on) and the desktop has a tray. Its menu lists the connected cards with an import entry each, pausing card
// detection, settings and quit; it is rebuilt each time it is about to open and whenever the cards, the pause state or
// the offload state change, since some trays copy the menu when it changes rather than asking before they show it.
// Main thread only.
class TrayItem : public QObject
{
    Q_OBJECT

public:
    // What the icon and its menu show and act on. The card controller is a child of the object that owns the rest:
    // once it has gone, the item reads and does nothing.
    struct Parts
    {
        AppSettings &settings;
        VolumeWatcher &watcher;
        ImportPrompter &prompter;
        CardController &cards;
    };

    // `trayAvailable` tells whether the desktop has a tray now (QSystemTrayIcon::isSystemTrayAvailable in Orvel).
    TrayItem(Parts parts, const WindowAccess &windows, std::function<bool()> trayAvailable, QObject *parent = nullptr);
    ~TrayItem() override;

    // Installs or removes the icon as the settings and the tray now allow.
    void update();

    bool isInstalled() const { return bool(m_icon); }
    QSystemTrayIcon *icon() const { return m_icon.get(); }
    QMenu *menu() const { return m_menu.get(); }
    // The entries the menu shows now.
    const QList<MenuBarItem> &shownItems() const { return m_shown; }

    // What "Quit Orvel" does; QCoreApplication::quit unless replaced.
    std::function<void()> quit;

private:
    void install();
    void remove();
    void rebuild();
    QList<MenuBarItem> currentItems() const;
    void addEntry(const MenuBarItem &item);
    void importCard(const CardRef &card);
    void activated(QSystemTrayIcon::ActivationReason reason);

    Parts m_parts;
    QPointer<CardController> m_cards;
    const WindowAccess &m_windows;
    std::function<bool()> m_trayAvailable;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    QList<MenuBarItem> m_shown;
    bool m_built = false;
};
