#pragma once

#include <QListView>

// The card stage's list. Its rows can be held lower or higher than the scroll bar reaches: with the list not
// scrolled (or scrolled to its end) a card leaving above the row under the pointer would otherwise move that row, and
// the click a moment later would land on another card. The space stays empty above the rows (or the rows run on
// under the list's top) until the stage lets it go.
class CardListView : public QListView
{
    Q_OBJECT

public:
    using QListView::QListView;

    // How far the rows are held down past the scroll bar's reach (up, when negative), in pixels.
    int held() const { return m_held; }
    void setHeld(int held);

private:
    int m_held = 0;
};
