#pragma once

#include <functional>

class CardListModel;
class QKeyEvent;
class QListView;
struct CardVolume;

// The keyboard's way through the card list: the arrows move to a card and select it, Return selects the card under
// the focus or, on the selected card, opens its actions (as the menu key and Shift+F10 do); Space only selects.
class CardListKeys
{
public:
    // `choose` selects a card as the user's choice; `openActions` opens the selected card's actions, as a click on
    // their button does.
    CardListKeys(QListView &list, const CardListModel &rows, std::function<void(const CardVolume &)> choose,
                 std::function<void()> openActions);

    // A key pressed in the list; whether the list took it.
    bool press(QKeyEvent *event);
    // Whether the list takes `event` before the window's shortcuts: Return belongs to the card under the focus, not to
    // the window's Offload.
    bool overridesShortcut(const QKeyEvent *event) const;
    // The keyboard came to the list: it lands on the card that carries the actions, else the first.
    void focused();

private:
    void moveCurrent(int step);

    QListView &m_list;
    const CardListModel &m_rows;
    std::function<void(const CardVolume &)> m_choose;
    std::function<void()> m_openActions;
};
