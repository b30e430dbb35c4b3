#pragma once

#include "ui/main/models/CardStage.h"
#include "ui/theme/MotionValue.h"
#include "ui/theme/ThemeWatcher.h"

#include <QHash>
#include <QList>
#include <QListView>
#include <QPoint>
#include <QString>

#include <optional>
#include <utility>

class CardListModel;

// The card stage's list. It keeps the rows the user sees where they are while rows come, go and change height
// without the user. With the list not scrolled (or scrolled to its end) a card leaving above the row under the pointer
// would otherwise move that row, and the click a moment later would land on another card; so while the pointer rests
// on the list the scroll bar reaches past the rows by as much as it takes (the space held), above or below them. The
// list still scrolls and every card can be reached; the held space is given back, the rows sliding to where the scroll
// bar reaches without it, as soon as the pointer moves or leaves the list, or once it has rested a moment after the
// last change. The viewport never moves: rows are drawn, and told to screen readers, where they are.
class CardListView : public QListView
{
    Q_OBJECT

public:
    // How long the space stays held after the rows last changed while the pointer rests, in seconds on the theme's
    // clock.
    static constexpr double restSeconds = 1.5;

    explicit CardListView(QWidget *parent = nullptr);

    // The rows shown, by card; the list's model.
    void setRows(CardListModel *rows);

    // The space held above the rows (below them, when negative), in pixels: how far the scroll bar reaches past them.
    int held() const { return m_held; }

    // Where the pointer is over the rows (in the viewport), while it is.
    std::optional<QPoint> pointer() const { return m_pointer; }
    // The pointer is at `point`: a move gives the held space back.
    void pointerAt(const QPoint &point);
    // The pointer left the rows; the space held for it stays while it is over the list.
    void pointerLeftRows() { m_pointer.reset(); }
    // The pointer left the list: the held space is given back.
    void pointerLeftList();

    // Notes which rows stay where they are through the coming changes, best first: the one under the pointer, then
    // the selected one where it is in view, then the others in view from the top.
    void noteAnchors();
    // Scrolls the list so that the first of the noted rows still listed is where it was. While the pointer rests on
    // the list, rows that came or went where the scroll bar cannot make up for them (a list that does not scroll, or
    // is scrolled to its end) leave their space held, up to one row's, so the row under the pointer stays under it.
    void holdAnchors();
    // The card at `from` is mounted at `to` now, the same card: its row is held in place as it was, and no row went.
    void cardMoved(const CardVolume &from, const CardVolume &to);
    // The user scrolls: what was held in place is theirs to move.
    void forgetAnchors() { m_anchors.clear(); }

protected:
    void updateGeometries() override;

private:
    // A row and where its top was in the viewport.
    struct Anchor
    {
        QString path;
        int top = 0;
    };

    QList<Anchor> anchorsNow() const;
    // The most space held: the tallest row since space began to be held, and what the rows still listed have shrunk
    // since (a row that shrinks makes room for as much).
    int mostHeld() const;
    // The scroll bar reaches past the rows by `held`.
    void setHeld(int held);
    // The user (or the selection brought into view) scrolled: held space scrolled out of view is given back at once.
    void scrolled(int value);
    // The rows slide to where the scroll bar reaches without the held space.
    void giveBack();

    CardListModel *m_rows = nullptr;
    ThemeWatcher m_theme;
    int m_held = 0;
    // The scroll bar's own reach, without the held space.
    std::pair<int, int> m_reach{0, 0};
    bool m_reaching = false; // the scroll bar's range is being set: its value follows, not the user
    std::optional<QPoint> m_pointer; // where the pointer is over the rows, while it is
    bool m_pointerOverList = false;  // over the rows or the space held above or below them
    QList<Anchor> m_anchors;         // held while the rows' heights ease after a change
    QHash<QString, int> m_heights; // each row's greatest height since space began to be held, by card
    QList<CardStage::Row> m_rowsNoted; // the rows as they were when the anchors were last noted or held
    MotionValue m_rest;              // runs from the last change while space is held; at its end the space goes back
    MotionValue m_giving;            // the held space while it is given back
};
