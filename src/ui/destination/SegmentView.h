#pragma once

#include "ui/destination/TreeRow.h"
#include "ui/theme/ThemeWatcher.h"

#include <QLabel>

#include <functional>

// One piece of a folder level in the tree: what it renders to, or its label where it cannot be rendered yet. In an
// editable tree it can be dragged elsewhere, lights up under the pointer when its level has several pieces, and its
// menu moves it to a level of its own or removes it.
class SegmentView : public QLabel
{
    Q_OBJECT

public:
    // The level's edit actions, bound by the row.
    struct Editing
    {
        std::function<void()> removeLevel;
        std::function<void(int item)> removeItem;
        std::function<void(int item)> extractItem;
    };

    SegmentView(const TreeSegment &segment, bool editable, std::optional<Editing> editing, bool combined,
                QWidget *parent = nullptr);

    const TreeSegment &segment() const { return m_segment; }
    bool isCombined() const { return m_combined; }
    QString helpText() const;
    // The entries of the context menu, in order; an empty text is a divider.
    QStringList menuTitles() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void restyle();

    ThemeWatcher m_theme;
    TreeSegment m_segment;
    bool m_editable;
    std::optional<Editing> m_editing;
    bool m_combined;
    bool m_hovering = false;
    QPoint m_pressAt;
    bool m_pressed = false;
};
