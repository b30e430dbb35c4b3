/*
 * Flows the items into rows from their size hints. arrange() works out the frames for a width, and
 * both measuring, through sizeFor(), and placing, through setGeometry(), rely on it, so the height
 * reported for a width matches the rows laid out at that width. The layout owns its items until
 * takeAt() hands one back.
 */
#include "ui/destination/SegmentFlowLayout.h"

#include <QWidget>

SegmentFlowLayout::SegmentFlowLayout(QWidget *parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

SegmentFlowLayout::~SegmentFlowLayout()
{
    // takeAt() returns null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void SegmentFlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *SegmentFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

QList<QRect> SegmentFlowLayout::arrange(int width) const
{
    QList<QRect> frames;
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (QLayoutItem *item : m_items) {
        QSize size = item->sizeHint();
        if (size.width() > width) {
            const int h = item->hasHeightForWidth() ? item->heightForWidth(width) : size.height();
            size = QSize(width, h);
        }
        // Testing x > 0 keeps an item that starts a row from wrapping again and leaving a blank
        // one. At width 100, items 60, 50 and 30 wide get x 0, then 0 on the second row, then 50.
        if (x > 0 && x + size.width() > width) {
            y += rowHeight;
            x = 0;
            rowHeight = 0;
        }
        frames.append(QRect(QPoint(x, y), size));
        x += size.width();
        rowHeight = std::max(rowHeight, size.height());
    }
    return frames;
}

QSize SegmentFlowLayout::sizeFor(int width) const
{
    int right = 0;
    int bottom = 0;
    for (const QRect &frame : arrange(width)) {
        right = std::max(right, frame.x() + frame.width());
        bottom = std::max(bottom, frame.y() + frame.height());
    }
    return {std::min(right, width), bottom};
}

QSize SegmentFlowLayout::minimumSize() const
{
    QSize size(0, 0);
    for (QLayoutItem *item : m_items)
        size = size.expandedTo(QSize(std::min(item->sizeHint().width(), 40), item->minimumSize().height()));
    return size;
}

void SegmentFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QList<QRect> frames = arrange(rect.width());
    // arrange() gives one frame per item in list order, so one index serves both lists.
    for (qsizetype i = 0; i < m_items.size(); ++i)
        m_items.at(i)->setGeometry(frames.at(i).translated(rect.topLeft()));
}
