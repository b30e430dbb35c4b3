#pragma once

#include <QList>
#include <QListView>
#include <QPoint>
#include <QString>

#include <optional>

class CardListModel;

// The card stage's list. It keeps the rows the user sees where they are while rows come, go and change height
// without the user. Its rows can be held lower or higher than the scroll bar reaches: with the list not scrolled (or
// scrolled to its end) a card leaving above the row under the pointer would otherwise move that row, and the click a
// moment later would land on another card. The space stays empty above the rows (or the rows run on under the list's
// top) until the pointer leaves the list.
class CardListView : public QListView
{
    Q_OBJECT

public:
    using QListView::QListView;

    // The rows shown, by card; the list's model.
    void setRows(CardListModel *rows);

    // How far the rows are held down past the scroll bar's reach (up, when negative), in pixels.
    int held() const { return m_held; }

    // Where the pointer is over the rows (in the viewport), while it is.
    std::optional<QPoint> pointer() const { return m_pointer; }
    void pointerAt(const QPoint &point);
    // The pointer left the rows; the space held for it stays while it is over the list.
    void pointerLeftRows() { m_pointer.reset(); }
    // The pointer left the list: the rows take the place the scroll bar gives them.
    void pointerLeftList();

    // Notes which rows stay where they are through the coming changes, best first: the one under the pointer, then
    // the selected one where it is in view, then the others in view from the top.
    void noteAnchors();
    // Scrolls the list so that the first of the noted rows still listed is where it was. While the pointer is over
    // the list, rows that came or went where the scroll bar cannot make up for them (a list that does not scroll, or
    // is scrolled to its end) leave their space held, so the row under the pointer stays under it.
    void holdAnchors();
    // The user scrolls: what was held in place is theirs to move.
    void forgetAnchors() { m_anchors.clear(); }

private:
    // A row and where its top was in the list (the viewport moves while rows are held past the scroll bar's reach).
    struct Anchor
    {
        QString path;
        int top = 0;
    };

    QList<Anchor> anchorsNow() const;
    // The pointer's place in the viewport follows the held space.
    void setHeld(int held);

    CardListModel *m_rows = nullptr;
    int m_held = 0;
    std::optional<QPoint> m_pointer; // where the pointer is over the rows, while it is
    bool m_pointerOverList = false;  // over the rows or the space held above or below them
    QList<Anchor> m_anchors;         // held while the rows' heights ease after a change
};
