#include "ui/shell/TrayItem.h"

#include "app/cards/CardController.h"
#include "stores/AppSettings.h"
#include "volumes/ImportPrompter.h"
#include "volumes/VolumeWatcher.h"
#include "ui/shell/AppResources.h"
#include "ui/shell/WindowAccess.h"
#include "ui/theme/PlainToolTip.h"

#include <QCoreApplication>
#include <QMenu>

TrayItem::TrayItem(Parts parts, const WindowAccess &windows, std::function<bool()> trayAvailable, QObject *parent)
    : QObject(parent),
      quit([] { QCoreApplication::quit(); }),
      m_parts(parts),
      m_cards(&parts.cards),
      m_windows(windows),
      m_trayAvailable(std::move(trayAvailable)),
      m_menu(std::make_unique<QMenu>())
{
    m_menu->setObjectName(QStringLiteral("trayMenu"));
    connect(m_menu.get(), &QMenu::aboutToShow, this, &TrayItem::rebuild);

    for (auto signal : {&AppSettings::keepRunningInMenuBarChanged, &AppSettings::showMenuBarIconChanged})
        connect(&parts.settings, signal, this, &TrayItem::update);
    // Queued: a change may come from one of the menu's own entries while it is being triggered, and rebuilding
    // deletes the entries. The offload's start and end reach the session's state signal; the menu follows only when
    // its entries differ.
    connect(&parts.watcher, &VolumeWatcher::cardsChanged, this, &TrayItem::rebuild, Qt::QueuedConnection);
    connect(&parts.prompter, &ImportPrompter::isPausedChanged, this, &TrayItem::rebuild, Qt::QueuedConnection);
    for (auto signal : {&CardController::sessionChanged, &CardController::sessionStateChanged})
        connect(&parts.cards, signal, this, &TrayItem::rebuild, Qt::QueuedConnection);

    rebuild();
    update();
}

TrayItem::~TrayItem()
{
    remove();
}

void TrayItem::update()
{
    const bool wanted = m_cards && m_parts.settings.menuBarIconWanted() && m_trayAvailable && m_trayAvailable();
    if (wanted && !m_icon)
        install();
    else if (!wanted && m_icon)
        remove();
}

void TrayItem::install()
{
    m_icon = std::make_unique<QSystemTrayIcon>(AppResources::trayIcon());
    m_icon->setToolTip(QStringLiteral("Orvel"));
    m_icon->setContextMenu(m_menu.get());
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, &TrayItem::activated);
    rebuild();
    m_icon->show();
}

void TrayItem::remove()
{
    if (!m_icon)
        return;
    m_icon->hide();
    m_icon->setContextMenu(nullptr);
    m_icon.reset();
}

void TrayItem::activated(QSystemTrayIcon::ActivationReason reason)
{
    // A click on the icon itself (trays that open the menu on a click report Context instead).
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
        m_windows.show(true);
}

QList<MenuBarItem> TrayItem::currentItems() const
{
    if (!m_cards)
        return {};
    return MenuBarItem::items(m_parts.watcher.cards(), m_parts.prompter.isPaused(), m_cards->isBusy());
}

void TrayItem::rebuild()
{
    const QList<MenuBarItem> items = currentItems();
    if (m_built && items == m_shown)
        return;
    m_built = true;
    m_shown = items;
    m_menu->clear();
    for (const MenuBarItem &item : items)
        addEntry(item);
}

void TrayItem::addEntry(const MenuBarItem &item)
{
    if (item.kind == MenuBarItem::Kind::divider) {
        m_menu->addSeparator();
        return;
    }
    // "&" marks a menu entry's keyboard mnemonic; a literal one ("Cards & Drives", a card named "R&D") is doubled.
    QAction *action = m_menu->addAction(QString(item.title()).replace(u'&', QStringLiteral("&&")));
    // Without a tooltip of its own an action offers its title as one, where Qt would guess a card's name as rich text.
    action->setToolTip(plainToolTip(item.title()));
    action->setEnabled(item.isEnabled());
    switch (item.kind) {
    case MenuBarItem::Kind::cardsHeader:
        action->setObjectName(QStringLiteral("cardsHeader"));
        break;
    case MenuBarItem::Kind::offloading:
        action->setObjectName(QStringLiteral("offloading"));
        break;
    case MenuBarItem::Kind::importCard:
        action->setObjectName(QStringLiteral("importCard"));
        action->setData(item.path);
        connect(action, &QAction::triggered, this,
                [this, card = CardRef{item.path, item.name, item.uuid}] { importCard(card); });
        break;
    case MenuBarItem::Kind::pause:
        action->setObjectName(QStringLiteral("pause"));
        connect(action, &QAction::triggered, this, [this] {
            if (m_cards)
                m_parts.prompter.setPaused(!m_parts.prompter.isPaused());
        });
        break;
    case MenuBarItem::Kind::openOrvel:
        action->setObjectName(QStringLiteral("openOrvel"));
        connect(action, &QAction::triggered, this, [this] { m_windows.show(true); });
        break;
    case MenuBarItem::Kind::settings:
        action->setObjectName(QStringLiteral("settings"));
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
        connect(action, &QAction::triggered, this, [this] { m_windows.showSettings(); });
        break;
    case MenuBarItem::Kind::quit:
        action->setObjectName(QStringLiteral("quit"));
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
        connect(action, &QAction::triggered, this, [this] {
            if (quit)
                quit();
        });
        break;
    case MenuBarItem::Kind::divider:
        break;
    }
}

void TrayItem::importCard(const CardRef &card)
{
    // The entry's own card: when it has gone since the menu was built, the card controller says so and imports nothing.
    if (m_cards)
        m_cards->showForImport(card.volume());
}
