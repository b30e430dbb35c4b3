#pragma once

#include "ui/main/models/CardStage.h"
#include "ui/theme/PressSettle.h"

#include <QList>
#include <QPoint>
#include <QScopedValueRollback>
#include <QString>

#include <functional>
#include <optional>

class CardListModel;
class CardListView;
class MotionContext;

// Keeps a click on the card row it was pressed on. Cards come, leave and take the selection on their own while the
// left button is held; a release after such a change would land on a row, or on the actions of a card, the user never
// pressed, so it does not click. Nor does a press that lands in the moment after such a change open the selected
// card's actions: the row under the pointer, and the card the keys act on, may be another than the user saw. The
// changes the user's own click or key makes do not count against a press, nor, for the moment, do cards that come or
// go below the selected one. Nor does a click act on a card that came under the pointer while it rested: only on the
// one it came to rest on, or the one it moved onto since.
// It follows the pointer over the list's rows and tells the list where it is, so that the list holds the rows under
// a resting pointer.
class CardRowPress
{
public:
    // What a release does.
    enum class Click
    {
        none,    // nothing: the press began elsewhere, or before the rows changed without the user
        selects, // it may select a card, but not open the actions: it landed in the moment after such a change
        acts,    // anything a click on the row does
    };

    // `settled` runs when the moment after such a change is over: the actions, drawn as refusing a press through it,
    // look ready again.
    CardRowPress(const MotionContext &context, CardListView &list, const CardListModel &rows,
                 std::function<void()> settled);

    // While the returned rollback lives, the rows that change are changed by the user's own click or key.
    [[nodiscard]] QScopedValueRollback<bool> userSelecting() { return QScopedValueRollback<bool>(m_userSelects, true); }
    // The list's rows were set anew, from `before` to `after`.
    void rowsSet(const QList<CardStage::Row> &before, const QList<CardStage::Row> &after);

    // The card at `from` is mounted at `to` now, the same card: a press on it, and a pointer resting on it, stay on it.
    void cardMoved(const QString &from, const QString &to);

    // The pointer is at `point` in the list's viewport: it moved there, or first showed itself there with a press.
    void pointerTo(const QPoint &point);
    // The pointer left the rows; it may still be over the list, on space the list holds.
    void pointerLeftRows();
    // The left button went down at `point` in the viewport.
    void press(const QPoint &point);
    // The left button came up at `point`. What it clicks: only on the card the press began on, which the pointer came
    // to rest on, with nothing moved meanwhile that the user did not move. Ends the press.
    [[nodiscard]] Click release(const QPoint &point);
    // A press or a key may act on the selected card now: the moment after the rows last changed without the user is
    // over.
    bool mayAct() const { return m_settle.isSettled(); }
    // The card the pointer came to rest on has left the list (or is listed only as pulled): no row under the pointer
    // is one the user went to.
    bool restingCardLeft() const;
    // The card path of the row at `point` in the viewport; empty off the rows.
    QString pathAt(const QPoint &point) const;

private:
    CardListView &m_list;
    const CardListModel &m_rows;
    // Counts the changes of what a press lands on that the user did not make.
    quint64 m_unpromptedPlaces = 0;
    bool m_userSelects = false;
    PressSettle m_settle;
    // Where a press began: the card under the pointer, the count of unprompted changes then, and whether the moment
    // after the last of them was over.
    struct Press
    {
        QString path;
        quint64 places = 0;
        bool settled = true;
    };
    std::optional<Press> m_press;
    // The card the pointer last moved onto (empty off the rows), while it is over the rows.
    std::optional<QString> m_restingOn;
};
