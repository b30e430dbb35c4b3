#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QWidget>

// Lays its items left to right and wraps them onto further rows when the width runs out, with no gaps, each row's
// items aligned at its top. An item wider than the row is offered the row's width (its text wraps) instead of
// being cut. Keeps nothing between passes.
class SegmentFlowLayout : public QLayout
{
    Q_OBJECT

public:
    explicit SegmentFlowLayout(QWidget *parent = nullptr);
    ~SegmentFlowLayout() override;

    // The frames of the items for a width (QWIDGETSIZE_MAX: one row), relative to the layout's top-left corner.
    QList<QRect> arrange(int width) const;
    // The size needed for a width: the largest right and bottom edges, the width no more than the one given.
    QSize sizeFor(int width) const;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return sizeFor(width).height(); }
    QSize sizeHint() const override { return sizeFor(QWIDGETSIZE_MAX); }
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<QLayoutItem *> m_items;
};
