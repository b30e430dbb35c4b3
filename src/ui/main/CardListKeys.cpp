/*
 * Turns key presses in a card list into moves of the current row, choices of a card and openings
 * of its actions. No position is kept here: the view's current index is the keyboard's place,
 * while the model's rows tell which card is selected.
 */
#include "ui/main/CardListKeys.h"

#include "ui/main/models/CardListModel.h"

#include <QKeyEvent>
#include <QListView>

#include <algorithm>
#include <utility>

CardListKeys::CardListKeys(QListView &list, const CardListModel &rows, std::function<void(const CardVolume &)> choose,
                           std::function<void()> openActions)
    : m_list(list), m_rows(rows), m_choose(std::move(choose)), m_openActions(std::move(openActions))
{
}

void CardListKeys::moveCurrent(int step)
{
    const int count = m_rows.rowCount();
    if (count == 0)
        return;
    // With no current row, Down starts from -1 and lands on row 0, and Up starts from the count
    // and lands on the last row.
    const int from = m_list.currentIndex().isValid() ? m_list.currentIndex().row() : (step > 0 ? -1 : count);
    const int to = std::clamp(from + step, 0, count - 1);
    m_list.setCurrentIndex(m_rows.index(to));
    m_list.scrollTo(m_rows.index(to));
    const CardStage::Row row = m_rows.row(to);
    // At either end the clamp can land on the same row again; a card already selected is not
    // chosen a second time.
    if (!row.isSelected)
        m_choose(row.card);
}

bool CardListKeys::press(QKeyEvent *event)
{
    if (!m_list.isEnabled())
        return false;
    const bool menuKey = event->key() == Qt::Key_Menu
                         || (event->key() == Qt::Key_F10 && event->modifiers() & Qt::ShiftModifier);
    const QModelIndex current = m_list.currentIndex();
    switch (event->key()) {
    case Qt::Key_Up:
        moveCurrent(-1);
        return true;
    case Qt::Key_Down:
        moveCurrent(1);
        return true;
    case Qt::Key_Home:
        moveCurrent(-m_rows.rowCount());
        return true;
    case Qt::Key_End:
        // A step of the whole count always overshoots: from row 2 of 5 it gives 7, clamped to 4.
        moveCurrent(m_rows.rowCount());
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (!current.isValid())
            return false;
        const CardStage::Row row = m_rows.row(current.row());
        if (row.carriesActions())
            m_openActions();
        else
            m_choose(row.card);
        return true;
    }
    case Qt::Key_Space: {
        // As a list's Space: it selects the card under the focus, and on the selected card does nothing (selecting
        // it again would scan it again).
        if (!current.isValid())
            return false;
        if (const CardStage::Row row = m_rows.row(current.row()); !row.isSelected)
            m_choose(row.card);
        return true;
    }
    default:
        if (menuKey) {
            m_openActions();
            return true;
        }
        return false;
    }
}

bool CardListKeys::overridesShortcut(const QKeyEvent *event) const
{
    // The same conditions under which press() takes Return; claiming it in other cases would keep
    // the key from the window's shortcut and then do nothing with it.
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_list.currentIndex().isValid()
           && m_list.isEnabled();
}

void CardListKeys::focused()
{
    // A negative actions row becomes row 0. This only places the focus and chooses no card.
    if (!m_list.currentIndex().isValid() && m_rows.rowCount() > 0)
        m_list.setCurrentIndex(m_rows.index(std::max(0, m_rows.actionsRow())));
}
