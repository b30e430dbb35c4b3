#pragma once

#include "ui/main/MediaTileGrid.h"

class MediaListMarks;
class MediaSelection;
class MediaStageModel;
class MediaStageTileModel;

// The media stage's grid: the tile grid showing the stage's shown list, one tile per item with its companions folded
// in. Clicks, double clicks, the context menu and the keys (Space, the arrows, Escape, the menu key and Shift+F10) go
// to the stage's selection, which keeps them; the arrow keys move by the columns painted.
class MediaStageGrid : public MediaTileGrid
{
    Q_OBJECT

public:
    MediaStageGrid(MediaStageModel &stage, MediaSelection &selection, const MediaListMarks &marks,
                   ThumbnailProvider *provider, QWidget *parent = nullptr);

    // The rectangle of an item's tile in the viewport; empty when the item is not shown.
    QRect itemRect(const QString &id) const;

    // A tile's actions are the choices of its context menu ("Include Anyway" on a skipped short clip).
    QStringList tileActions(const QString &id) const override;
    void triggerTileAction(const QString &id, const QString &action) override;

    // The entrance of the files to copy; the grid of another list shows its tiles in place.
    void setReveal(const StaggeredReveal *reveal);

protected:
    StaggeredReveal::Pose tilePose(int index) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refreshSelection();
    // Centres the tile of the file being copied: gliding there as the copy moves on, at once when the grid opens.
    void followCurrent(const QString &itemID, bool animated);
    // While the files to copy are shown and copied, the tiles the copy is about to reach ask for their pictures too.
    void refreshFollowing();
    // From the keyboard the menu belongs to the tile under the focus and opens over it.
    void showFocusedMenu();

    MediaStageModel &m_stage;
    MediaSelection &m_selection;
    MediaStageTileModel *m_tiles;
    QPointer<const StaggeredReveal> m_reveal;
};
