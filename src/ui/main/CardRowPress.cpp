#include "ui/main/CardRowPress.h"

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

CardRowPress::CardRowPress(const MotionContext &context, std::function<void()> settled)
    : m_settle(context, std::move(settled))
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

void CardRowPress::press(const QString &path)
{
    m_press = Press{path, m_unpromptedPlaces, m_settle.isSettled()};
}

CardRowPress::Click CardRowPress::release(const QString &path)
{
    const std::optional<Press> press = std::exchange(m_press, std::nullopt);
    if (!press || press->places != m_unpromptedPlaces || press->path != path || (m_restingOn && *m_restingOn != path))
        return Click::none;
    return press->settled ? Click::acts : Click::selects;
}
