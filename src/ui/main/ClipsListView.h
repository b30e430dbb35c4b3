#pragma once

#include "ui/main/RowCopyMotion.h"
#include "ui/theme/SpinnerPhase.h"
#include "ui/theme/ThemeWatcher.h"

#include <QListView>

#include <optional>

class ClipsListModel;
class ClipsRowDelegate;
class MediaListMarks;
class MediaSelection;
class MediaStageModel;
class SmoothScroll;

// The rows of the media lists over the shown list (the grid is MediaStageGrid). Clicks, double clicks, the context
// menu and the keys (Space, the arrows, Escape, the menu key; Return includes a skipped clip) go to the stage's
// selection, which keeps them; Qt's own selection is not used.
class ClipsListView : public QListView
{
    Q_OBJECT

public:
    ClipsListView(MediaStageModel &stage, MediaSelection &selection, const MediaListMarks &marks,
                  QWidget *parent = nullptr);

    MediaSelection &selection() const { return m_selection; }
    ClipsListModel *listModel() const { return m_model; }
    ClipsRowDelegate *rowDelegate() const { return m_rowDelegate; }
    // The rectangle of an item's identifier in the viewport; empty when it is not shown.
    QRect itemRect(const QString &id) const;
    // The first and last row on screen; last < first when none is.
    std::pair<int, int> shownRows() const;

    // The item under the keyboard's focus, when it is shown.
    std::optional<QString> focusedID() const;
    // Includes the skipped short clip under the focus ("Include Anyway"); false when the list shows no skipped clip
    // there.
    bool includeFocused();

    // How a row of the files to copy is drawn now while the copy reaches it and moves on.
    RowCopyMotion::Look rowLook(const QString &id) const;
    bool rowsMoving() const { return m_rowMotion.isMoving(); }
    // The copying row's spinner turns now.
    bool isSpinnerTurning() const { return m_spinner.isTurning(); }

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
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void clickAt(QMouseEvent *event, int count);
    // Centres the row of the file being copied: gliding there as the copy moves on, at once when the list opens.
    void followCurrent(const QString &itemID, bool animated);
    // Tells the rows' motion what the rows on screen show now.
    void followRows();
    void showFocusedMenu();
    // The copying row's spinner turns while a file is being copied, unless motion is reduced.
    void followSpinner();

    MediaStageModel &m_stage;
    MediaSelection &m_selection;
    ThemeWatcher m_theme; // read by the delegates, so that painting never searches for the theme
    ClipsListModel *m_model;
    ClipsRowDelegate *m_rowDelegate;
    SmoothScroll *m_scroll;
    RowCopyMotion m_rowMotion;
    SpinnerPhase m_spinner;
};
