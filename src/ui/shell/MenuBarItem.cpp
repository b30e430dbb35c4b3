#include "ui/shell/MenuBarItem.h"

QList<MenuBarItem> MenuBarItem::items(const QList<CardVolume> &cards, bool isPaused, bool isBusy)
{
    QList<MenuBarItem> items{of(Kind::openOrvel), of(Kind::divider), cardsHeader(cards.isEmpty())};
    for (const CardVolume &card : cards)
        items.append(importCard(card, !isBusy));
    if (isBusy)
        items.append(of(Kind::offloading));
    items.append({of(Kind::divider), pause(isPaused), of(Kind::settings), of(Kind::divider), of(Kind::quit)});
    return items;
}

QString MenuBarItem::title() const
{
    switch (kind) {
    case Kind::cardsHeader:
        return flag ? QStringLiteral("No Cards Connected") : QStringLiteral("Cards & Drives");
    case Kind::importCard:
        return QStringLiteral("Import from ") + name + QStringLiteral("…");
    case Kind::pause:
        return flag ? QStringLiteral("Resume Detection") : QStringLiteral("Pause Detection");
    case Kind::openOrvel:
        return QStringLiteral("Open Orvel");
    case Kind::offloading:
        return QStringLiteral("Offloading… (imports wait until it’s done)");
    case Kind::settings:
        return QStringLiteral("Settings…");
    case Kind::quit:
        return QStringLiteral("Quit Orvel");
    case Kind::divider:
        break;
    }
    return {};
}

bool MenuBarItem::isEnabled() const
{
    switch (kind) {
    case Kind::cardsHeader:
    case Kind::offloading:
    case Kind::divider:
        return false;
    case Kind::importCard:
        return flag;
    case Kind::pause:
    case Kind::openOrvel:
    case Kind::settings:
    case Kind::quit:
        return true;
    }
    return false;
}
