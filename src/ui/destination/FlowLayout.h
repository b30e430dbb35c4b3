#pragma once

#include <QLayout>
#include <QList>

// Places its items left to right in rows, `spacing` between items and between rows, starting a new row when the
// next item would pass the width. Keeps nothing between passes.
class FlowLayout : public QLayout
{
    Q_OBJECT

public:
    struct Row
    {
        QList<int> indices;
        int y = 0;
        int width = 0;
        int height = 0;
        friend bool operator==(const Row &, const Row &) = default;
    };

    explicit FlowLayout(int spacing, QWidget *parent = nullptr);
    ~FlowLayout() override;

    // The rows for a maximum width, from the items' preferred sizes.
    QList<Row> arrange(int width) const;
    static QList<Row> arrange(const QList<QSize> &sizes, int spacing, int width);

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<QSize> sizes() const;

    int m_spacing;
    QList<QLayoutItem *> m_items;
};
