/*
 * Checks how two layouts break items into rows and how names gain places to wrap. One layout is
 * driven through real layout items that grow taller as they narrow, first for its frames, then for
 * its total size and final placement. The other is a plain calculation over sizes, a gap and a
 * width, so its table needs no items.
 */
#include "ui/destination/FlowLayout.h"
#include "ui/destination/SegmentFlowLayout.h"
#include "ui/destination/TreeText.h"

#include <gtest/gtest.h>

#include <QLayoutItem>

namespace {

// An item of a given ideal size that, offered a narrower width, wraps its text onto more lines of the same height.
class TextItem : public QLayoutItem
{
public:
    TextItem(int width, int lineHeight) : m_width(width), m_line(lineHeight) {}
    QSize sizeHint() const override { return {m_width, m_line}; }
    QSize minimumSize() const override { return {1, m_line}; }
    QSize maximumSize() const override { return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX}; }
    Qt::Orientations expandingDirections() const override { return {}; }
    void setGeometry(const QRect &rect) override { placed = rect; }
    QRect geometry() const override { return placed; }
    bool isEmpty() const override { return false; }
    bool hasHeightForWidth() const override { return true; }
    // Rounds the line count up: 250 offered 100 gives (250 + 99) / 100 = 3 lines. The width is the
    // divisor, so it must not be zero.
    int heightForWidth(int width) const override { return m_line * ((m_width + width - 1) / width); }
    QRect placed;

private:
    int m_width;
    int m_line;
};

QList<QRect> segmentFrames(const QList<QSize> &sizes, int width)
{
    SegmentFlowLayout layout;
    for (const QSize &size : sizes)
        layout.addItem(new TextItem(size.width(), size.height()));
    return layout.arrange(width);
}

} // namespace

TEST(SegmentFlowLayout, ArrangementTable)
{
    EXPECT_TRUE(segmentFrames({}, 100).isEmpty());
    EXPECT_EQ(SegmentFlowLayout().sizeFor(100), QSize(0, 0));
    // 40, 30 and 50 in 100: two on the first row, the third alone below.
    EXPECT_EQ(segmentFrames({{40, 14}, {30, 20}, {50, 14}}, 100),
              (QList<QRect>{{0, 0, 40, 14}, {40, 0, 30, 20}, {0, 20, 50, 14}}));
    // 60 and 40 in 100 fill the row exactly.
    EXPECT_EQ(segmentFrames({{60, 14}, {40, 14}}, 100), (QList<QRect>{{0, 0, 60, 14}, {60, 0, 40, 14}}));
    // A 250-wide item in 100 is measured again at 100 and wraps to three lines.
    EXPECT_EQ(segmentFrames({{250, 14}}, 100), (QList<QRect>{{0, 0, 100, 42}}));
    // Rows of 14 and 30: the next row starts 30 lower.
    EXPECT_EQ(segmentFrames({{50, 14}, {50, 30}, {10, 14}}, 100).last(), QRect(0, 30, 10, 14));

    SegmentFlowLayout layout;
    for (const QSize size : {QSize(40, 14), QSize(30, 20), QSize(50, 14)})
        layout.addItem(new TextItem(size.width(), size.height()));
    // The wider row is 40 + 30 = 70 and the rows add up to 20 + 14 = 34; without a width limit all
    // three share one row.
    EXPECT_EQ(layout.sizeFor(100), QSize(70, 34));
    EXPECT_EQ(layout.sizeFor(QWIDGETSIZE_MAX), QSize(120, 20));
    layout.setGeometry(QRect(10, 5, 100, 40));
    // The frame at (0, 20) moves by the rectangle's corner (10, 5). The cast holds because only
    // TextItems were added.
    EXPECT_EQ(static_cast<TextItem *>(layout.itemAt(2))->placed, QRect(10, 25, 50, 14));
}

TEST(FlowLayout, ArrangementTable)
{
    using Row = FlowLayout::Row;
    const QList<QSize> three{{100, 20}, {100, 20}, {100, 20}};
    // 100 + 6 + 100 fills 206 exactly, and the next row starts at 20 + 6 = 26. A row holds item
    // indexes, top, width and height.
    EXPECT_EQ(FlowLayout::arrange(three, 6, 206), (QList<Row>{{{0, 1}, 0, 206, 20}, {{2}, 26, 100, 20}}));
    EXPECT_EQ(FlowLayout::arrange(three, 6, QWIDGETSIZE_MAX), (QList<Row>{{{0, 1, 2}, 0, 312, 20}}));
    // Three items and two gaps take 162; a fourth would need 218. The tallest item sets the row
    // height, so the next row starts at 36.
    EXPECT_EQ(FlowLayout::arrange({{50, 20}, {50, 30}, {50, 20}, {50, 20}}, 6, 170),
              (QList<Row>{{{0, 1, 2}, 0, 162, 30}, {{3}, 36, 50, 20}}));
    // An item wider than the space gets its own row and keeps its 300, unlike in the segment
    // layout.
    EXPECT_EQ(FlowLayout::arrange({{300, 20}, {40, 20}}, 6, 100),
              (QList<Row>{{{0}, 0, 300, 20}, {{1}, 26, 40, 20}}));
    EXPECT_TRUE(FlowLayout::arrange({}, 6, 100).isEmpty());
}

TEST(TreeText, BreaksAfterUnderscoresHyphensAndDots)
{
    const QString zwsp(QChar(0x200B));
    EXPECT_EQ(TreeText::breakable(QStringLiteral("a_b-c.d")),
              QStringLiteral("a_") + zwsp + QStringLiteral("b-") + zwsp + QStringLiteral("c.") + zwsp + u'd');
    EXPECT_EQ(TreeText::breakable(QStringLiteral("plain")), QStringLiteral("plain"));
    EXPECT_EQ(TreeText::breakable(QString()), QString());
}
