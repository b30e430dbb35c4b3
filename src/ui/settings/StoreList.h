#pragma once

#include <QListWidget>
#include <QUuid>

#include <functional>
#include <set>

class QToolButton;
class QVBoxLayout;

// The list of a store's records in a settings tab: one item per record carrying the record's identifier, rows that
// are dragged to a new place handed to the store as positions (the store moves and saves, and the tab shows the
// store's new order), and the Delete key as the delete command.
class StoreList : public QListWidget
{
    Q_OBJECT

public:
    explicit StoreList(QWidget *parent = nullptr);

    // The positions of the dragged rows and the position before which they go, both counted before the move.
    std::function<void(const std::set<qsizetype> &offsets, qsizetype destination)> moveRows;

    QList<QUuid> ids() const;
    QUuid idAt(int row) const;
    int rowOf(const QUuid &id) const;
    std::set<QUuid> selectedIds() const;
    void selectOnly(const std::set<QUuid> &ids);
    // The drop position for a drop at `pos`: the row under it, or the one after it on its lower half; the end
    // below the last row.
    int dropRow(const QPoint &pos) const;

Q_SIGNALS:
    void deleteRequested();

protected:
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// The frame the list tabs share: a rounded box filled with the control background, holding an optional header, the
// list, a divider and a bar of small borderless buttons.
class ListBox : public QWidget
{
    Q_OBJECT

public:
    explicit ListBox(QWidget *parent = nullptr);

    void setHeader(QWidget *header);
    void setList(QWidget *list);
    // A symbol button of 24 by 20 points with its help text and accessible name; a divider before every button but
    // the first.
    QToolButton *addSymbolButton(const QString &symbol, const QString &help, const QString &accessibleName);
    QToolButton *addTextButton(const QString &text, int spaceAfter);
    void addStretch();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_layout;
    QWidget *m_bar;
    int m_symbolButtons = 0;
};
