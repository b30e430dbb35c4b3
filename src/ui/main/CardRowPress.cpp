#include "ui/main/CardRowPress.h"

#include "ui/main/CardListView.h"
#include "ui/main/models/CardListModel.h"

#include <QStringList>

#include <utility>

namespace {

// What a press lands on: which card is in which row, which one is selected and which carries the actions.
QStringList places(const QList<CardStage::Row> &rows)
{
    QStringList places;
    for (const CardStage::Row &row : rows)
        places << (row.carriesActions() ? QStringLiteral("actions ") : row.isSelected ? QStringLiteral("selected ")
                                                                                      : QString())
                      + row.card.url;
    return places;
}

// What a press on the selected card's actions, and a key, land on: the rows down to the selected one. A card that comes
// or goes below it moves nothing the user acts on; on a busy reader cards do so all the time.
QStringList placesToSelected(const QList<CardStage::Row> &rows)
{
    const QStringList all = places(rows);
    for (qsizetype row = 0; row < rows.size(); ++row)
        if (rows.at(row).isSelected)
            return all.mid(0, row + 1);
    return all;
}

} // namespace

CardRowPress::CardRowPress(const MotionContext &context, CardListView &list, const CardListModel &rows,
                           std::function<void()> settled)
    : m_list(list), m_rows(rows), m_settle(context, std::move(settled))
{
}

void CardRowPress::rowsSet(const QList<CardStage::Row> &before, const QList<CardStage::Row> &after)
{
    if (m_userSelects || places(after) == places(before))
        return;
    ++m_unpromptedPlaces;
    if (placesToSelected(after) != placesToSelected(before))
        m_settle.changed();
}

void CardRowPress::cardMoved(const QString &from, const QString &to)
{
    if (m_press && m_press->path == from)
        m_press->path = to;
    if (m_restingOn == from)
        m_restingOn = to;
}

void CardRowPress::pointerTo(const QPoint &point)
{
    // Where the pointer moves (or first shows itself, with a press), it sees the card under it; where it rests, the
    // rows may change under it without the user.
    if (m_list.pointer() != point)
        m_restingOn = pathAt(point);
    m_list.pointerAt(point);
}

void CardRowPress::pointerLeftRows()
{
    m_list.pointerLeftRows();
    m_restingOn.reset();
}

void CardRowPress::press(const QPoint &point)
{
    pointerTo(point);
    m_press = Press{pathAt(point), m_unpromptedPlaces, m_settle.isSettled()};
}

CardRowPress::Click CardRowPress::release(const QPoint &point)
{
    const QString path = pathAt(point);
    const std::optional<Press> press = std::exchange(m_press, std::nullopt);
    if (!press || press->places != m_unpromptedPlaces || press->path != path || (m_restingOn && *m_restingOn != path))
        return Click::none;
    return press->settled ? Click::acts : Click::selects;
}

bool CardRowPress::restingCardLeft() const
{
    if (!m_restingOn || m_restingOn->isEmpty())
        return false;
    for (const CardStage::Row &row : m_rows.rows())
        if (row.card.url == *m_restingOn)
            return row.isRemoved;
    return true;
}

QString CardRowPress::pathAt(const QPoint &point) const
{
    const QModelIndex index = m_list.indexAt(point);
    return index.isValid() ? m_rows.row(index.row()).card.url : QString();
}
