#pragma once

#include <QLayout>
#include <QList>

// Lays its items out left to right at their natural sizes and starts a new row when the next one does not fit, with
// the same spacing between neighbours and between rows. Its height follows its width.
class PillFlowLayout : public QLayout
{
public:
    explicit PillFlowLayout(int spacing, QWidget *parent = nullptr);
    ~PillFlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;

private:
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_gap;
};
