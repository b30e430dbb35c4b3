/*
 * Flows items into rows, with arrange as the one place where positions are worked out. setGeometry
 * runs it to place the items, and heightForWidth runs it without applying anything, so the
 * measured height and the real layout agree.
 */
#include "ui/main/PillFlowLayout.h"

#include <QWidget>

PillFlowLayout::PillFlowLayout(int spacing, QWidget *parent) : QLayout(parent), m_gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

PillFlowLayout::~PillFlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void PillFlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *PillFlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

void PillFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

QSize PillFlowLayout::minimumSize() const
{
    // Large enough for the widest and the tallest single item; the height of several rows comes
    // from heightForWidth.
    QSize size;
    for (const QLayoutItem *item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    return size;
}

int PillFlowLayout::arrange(const QRect &rect, bool apply) const
{
    int x = rect.x();
    int y = rect.y();
    int rowHeight = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        // The first item of a row stays there even when it is too wide, which avoids an empty row.
        // QRect::right() is x + width - 1, hence the + 1. With width 100 and gap 8, items of 40
        // and 50 end at 98 and fit; a third would start at 106 and wraps.
        if (x > rect.x() && x + size.width() > rect.right() + 1) {
            x = rect.x();
            y += rowHeight + m_gap;
            rowHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + m_gap;
        rowHeight = std::max(rowHeight, size.height());
    }
    return y + rowHeight - rect.y();
}
