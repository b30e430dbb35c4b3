#pragma once

#include "ui/main/models/CardStage.h"

#include <QList>
#include <QScopedValueRollback>
#include <QString>

#include <optional>

// Keeps a click on the card row it was pressed on. Cards come, leave and take the selection on their own while the
// left button is held; a release after such a change would land on a row, or on the actions of a card, the user never
// pressed, so it does not click. The changes the user's own click or key makes do not count against a press.
class CardRowPress
{
public:
    // While the returned rollback lives, the rows that change are changed by the user's own click or key.
    [[nodiscard]] QScopedValueRollback<bool> userSelecting() { return QScopedValueRollback<bool>(m_userSelects, true); }
    // The list's rows were set anew, from `before` to `after`.
    void rowsSet(const QList<CardStage::Row> &before, const QList<CardStage::Row> &after);
    // The left button went down over the row of card `path` (empty off the rows).
    void press(const QString &path);
    // The left button came up over the row of card `path`. Whether it clicks: only on the card the press began on,
    // with nothing moved meanwhile that the user did not move. Ends the press.
    [[nodiscard]] bool release(const QString &path);

private:
    // Counts the changes of what a press lands on that the user did not make.
    quint64 m_unpromptedPlaces = 0;
    bool m_userSelects = false;
    // Where a press began: the card under the pointer and the count of unprompted changes then.
    struct Press
    {
        QString path;
        quint64 places = 0;
    };
    std::optional<Press> m_press;
};
