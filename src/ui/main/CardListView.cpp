#include "ui/main/CardListView.h"

#include "ui/main/models/CardListModel.h"

#include <QScrollBar>

#include <algorithm>

void CardListView::setRows(CardListModel *rows)
{
    m_rows = rows;
    setModel(rows);
}

void CardListView::pointerAt(const QPoint &point)
{
    m_pointer = point;
    m_pointerOverList = true;
}

void CardListView::pointerLeftList()
{
    m_pointerOverList = false;
    if (m_held == 0)
        return;
    // The rows stay where the user sees them as far as the scroll bar reaches.
    noteAnchors();
    holdAnchors();
}

void CardListView::noteAnchors()
{
    m_anchors = anchorsNow();
}

QList<CardListView::Anchor> CardListView::anchorsNow() const
{
    QList<Anchor> anchors;
    if (!m_rows)
        return anchors;
    const QRect shown = viewport()->rect();
    if (m_pointer)
        if (const QModelIndex under = indexAt(*m_pointer); under.isValid())
            anchors.append({m_rows->row(under.row()).card.url, visualRect(under).top() + m_held});
    for (const bool selected : {true, false}) {
        for (int row = 0; row < m_rows->rowCount(); ++row) {
            const QRect rect = visualRect(m_rows->index(row));
            if (m_rows->row(row).isSelected == selected && rect.intersects(shown))
                anchors.append({m_rows->row(row).card.url, rect.top() + m_held});
        }
    }
    return anchors;
}

void CardListView::holdAnchors()
{
    if (!m_rows)
        return;
    for (const Anchor &anchor : std::as_const(m_anchors)) {
        for (int row = 0; row < m_rows->rowCount(); ++row) {
            if (m_rows->row(row).card.url != anchor.path)
                continue;
            QScrollBar *bar = verticalScrollBar();
            // Where the list would have to be scrolled, the held space counted as scrolled.
            const int top = visualRect(m_rows->index(row)).top() + m_held;
            const int wanted = bar->value() - m_held + top - anchor.top;
            bar->setValue(std::clamp(wanted, bar->minimum(), bar->maximum()));
            setHeld(m_pointerOverList ? bar->value() - wanted : 0);
            return;
        }
    }
}

void CardListView::setHeld(int held)
{
    if (held == m_held)
        return;
    if (m_pointer)
        m_pointer->ry() -= held - m_held;
    m_held = held;
    // The viewport keeps its size and only moves: nothing is laid out again, and the list clips what runs past it.
    setViewportMargins(0, held, 0, -held);
}
