#pragma once

#include "ui/theme/ThemeWatcher.h"

#include <QElapsedTimer>
#include <QListView>
#include <QTimer>

#include <optional>

class ClipsGridDelegate;
class ClipsListModel;
class ClipsRowDelegate;
class MediaStageModel;

// The one view of the media lists: rows, or tiles in adaptive columns, over the shown list. Clicks, double clicks,
// the context menu and the keys (Space, the arrows, Escape, the menu key; Return includes a skipped clip) go to the
// stage's model, which keeps the selection; Qt's own selection is not used. The grid's painted columns are exactly the columns the arrow keys move by.
class ClipsListView : public QListView
{
    Q_OBJECT

public:
    ClipsListView(MediaStageModel &stage, QWidget *parent = nullptr);

    ClipsListModel *listModel() const { return m_model; }
    ClipsGridDelegate *gridDelegate() const { return m_gridDelegate; }
    ClipsRowDelegate *rowDelegate() const { return m_rowDelegate; }
    bool isGrid() const { return viewMode() == IconMode; }
    // The number of columns of the grid (1 for rows).
    int columns() const;
    // The rectangle of an item's identifier in the viewport; empty when it is not shown.
    QRect itemRect(const QString &id) const;

    // The item under the keyboard's focus, when it is shown.
    std::optional<QString> focusedID() const;
    // Includes the skipped short clip under the focus ("Include Anyway"); false when the list shows no skipped clip
    // there.
    bool includeFocused();

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyLayout();
    void updateGridSize();
    void clickAt(QMouseEvent *event, int count);
    void followCurrent(const QString &itemID);
    void showMenu(const QString &id, const QPoint &globalPosition);
    // The copying row's spinner turns while a file is being copied, unless motion is reduced.
    void followSpinner();

    MediaStageModel &m_stage;
    ThemeWatcher m_theme; // read by the delegates, so that painting never searches for the theme
    ClipsListModel *m_model;
    ClipsRowDelegate *m_rowDelegate;
    ClipsGridDelegate *m_gridDelegate;
    QTimer m_spinTimer;
    QElapsedTimer m_spinClock;
};
