#pragma once

#include "scanning/CardVolume.h"

#include <QList>
#include <QString>

// One entry of the tray icon's menu, as a value: which entry it is and what it shows. The menu is a list of these,
// built afresh from the connected cards, the pause state and whether an offload runs.
struct MenuBarItem
{
    enum class Kind {
        cardsHeader, // the label above the cards; `flag`: no card is connected
        importCard,  // `path`, `name` and `uuid` of the card; `flag`: the entry is enabled
        pause,       // `flag`: card detection is paused
        openOrvel,
        offloading,  // the disabled note that imports wait while an offload runs
        settings,
        quit,
        divider,
    };

    Kind kind = Kind::divider;
    QString path;
    QString name;
    bool flag = false;
    std::optional<QString> uuid;

    static MenuBarItem cardsHeader(bool empty) { return {Kind::cardsHeader, {}, {}, empty}; }
    static MenuBarItem importCard(const CardVolume &card, bool enabled)
    {
        return {Kind::importCard, card.url, card.name, enabled, card.uuid};
    }
    static MenuBarItem pause(bool paused) { return {Kind::pause, {}, {}, paused}; }
    static MenuBarItem of(Kind kind) { return {kind, {}, {}, false}; }

    // The menu for these cards (in the watcher's order), in menu order.
    static QList<MenuBarItem> items(const QList<CardVolume> &cards, bool isPaused, bool isBusy);

    // The text the entry shows; empty for a divider.
    QString title() const;
    // Whether the entry can be chosen.
    bool isEnabled() const;

    friend bool operator==(const MenuBarItem &, const MenuBarItem &) = default;
};
