#pragma once

#include "ui/theme/ThemeWatcher.h"

#include <QListView>

class ClipsListModel;
class ClipsRowDelegate;
class MediaStageModel;

// The rows of the media lists over the shown list (the grid is MediaStageGrid). Clicks, double clicks, the context
// menu and the keys (Space, the arrows, Escape) go to the stage's model, which keeps the selection; Qt's own selection
// is not used.
class ClipsListView : public QListView
{
    Q_OBJECT

public:
    ClipsListView(MediaStageModel &stage, QWidget *parent = nullptr);

    ClipsListModel *listModel() const { return m_model; }
    ClipsRowDelegate *rowDelegate() const { return m_rowDelegate; }
    // The rectangle of an item's identifier in the viewport; empty when it is not shown.
    QRect itemRect(const QString &id) const;

    // The context menu of an item of the stage's shown list, at `globalPosition`.
    static void showMenu(MediaStageModel &stage, const QString &id, const QPoint &globalPosition, QWidget *parent);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void clickAt(QMouseEvent *event, int count);
    void followCurrent(const QString &itemID);

    MediaStageModel &m_stage;
    ThemeWatcher m_theme; // read by the delegates, so that painting never searches for the theme
    ClipsListModel *m_model;
    ClipsRowDelegate *m_rowDelegate;
};
