#pragma once

#include "ui/main/MediaThumbnail.h"
#include "ui/main/MediaTileInfo.h"
#include "ui/theme/ThemeWatcher.h"

#include <QWidget>

class HoverLift;
class ThumbnailProvider;

// One media tile as a widget of its own, for places that show a few files (the grid of many files is MediaTileGrid,
// which draws the same tile without a widget per file). Passive: it draws, asks for its thumbnail while visible and
// announces itself with the tile's sentence; whoever holds it handles clicks and selection.
class MediaTile : public QWidget
{
    Q_OBJECT

public:
    MediaTile(const MediaTileInfo &info, ThumbnailProvider *provider, bool isSelected, QWidget *parent = nullptr);

    void setInfo(const MediaTileInfo &info);
    const MediaTileInfo &info() const { return m_info; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool event(QEvent *event) override;

private:
    void load();

    MediaTileInfo m_info;
    bool m_selected;
    MediaThumbnailLoader m_loader;
    ThemeWatcher m_theme;
    HoverLift *m_lift;
};
