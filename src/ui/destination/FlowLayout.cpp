/*
 * Arranges items in left-to-right rows that wrap at a given width. The static arrange does the
 * whole calculation from sizes alone, and the height, the preferred size and the final placement
 * all use it, so the height asked for and the rows placed agree for the same width and sizes. The
 * layout owns its items until takeAt hands one over.
 */
#include "ui/destination/FlowLayout.h"

#include <QWidget>

FlowLayout::FlowLayout(int spacing, QWidget *parent) : QLayout(parent), m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt gives null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

QList<QSize> FlowLayout::sizes() const
{
    QList<QSize> sizes;
    for (QLayoutItem *item : m_items)
        sizes.append(item->sizeHint());
    return sizes;
}

QList<FlowLayout::Row> FlowLayout::arrange(const QList<QSize> &sizes, int spacing, int width)
{
    QList<Row> rows;
    Row row;
    int x = 0;
    int y = 0;
    for (int i = 0; i < sizes.size(); ++i) {
        const QSize size = sizes.at(i);
        // The check for an empty row gives an item wider than the whole width a row of its own,
        // with no blank row before it. With spacing 6 and width 100, widths 40, 50 and 30 make a
        // first row of 40 + 6 + 50 = 96, and 30 starts the second.
        if (!row.indices.isEmpty() && x + spacing + size.width() > width) {
            rows.append(row);
            y += row.height + spacing;
            row = Row{};
            x = 0;
        }
        if (!row.indices.isEmpty())
            x += spacing;
        row.indices.append(i);
        row.y = y;
        x += size.width();
        row.width = x;
        row.height = std::max(row.height, size.height());
    }
    // The last row is still open when the loop ends; without items there is none to add.
    if (!row.indices.isEmpty())
        rows.append(row);
    return rows;
}

QList<FlowLayout::Row> FlowLayout::arrange(int width) const
{
    return arrange(sizes(), m_spacing, width);
}

int FlowLayout::heightForWidth(int width) const
{
    const QList<Row> rows = arrange(width);
    return rows.isEmpty() ? 0 : rows.last().y + rows.last().height;
}

QSize FlowLayout::sizeHint() const
{
    const QList<Row> rows = arrange(QWIDGETSIZE_MAX);
    return rows.isEmpty() ? QSize(0, 0) : QSize(rows.first().width, rows.first().height);
}

QSize FlowLayout::minimumSize() const
{
    QSize size(0, 0);
    for (QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    return size;
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QList<QSize> all = sizes();
    for (const Row &row : arrange(all, m_spacing, rect.width())) {
        int x = rect.x();
        for (int index : row.indices) {
            // Rows count from zero, so the rect's corner is added here.
            m_items.at(index)->setGeometry(QRect(QPoint(x, rect.y() + row.y), all.at(index)));
            x += all.at(index).width() + m_spacing;
        }
    }
}
