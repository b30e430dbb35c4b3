#pragma once

#include "ui/main/MediaTileLayout.h"
#include "ui/main/MediaTilePainter.h"
#include "ui/main/MediaTileSelection.h"
#include "ui/main/MediaTilesInView.h"
#include "ui/main/StaggeredReveal.h"
#include "ui/main/models/MediaTileInfo.h"
#include "ui/main/models/MediaTileModel.h"
#include "ui/theme/HoverLifts.h"
#include "ui/theme/ThemeWatcher.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QPointer>
#include <QSet>

#include <optional>

class SmoothScroll;
class ThumbnailProvider;

// A grid of media tiles that builds only what is on screen: thousands of files cost one paint of the visible rows,
// only the tiles on screen are asked of the model, and only they ask for thumbnails (a tile scrolled away cancels its
// request). Columns adapt to the width (MediaTileLayout). A change draws again only the tiles it changed, and a scroll
// moves what is drawn and draws only the tiles it brings in. The grid only draws and reports clicks; the media stage
// owns the selection and the keys (arrows, Space and Escape pass through to it).
class MediaTileGrid : public QAbstractScrollArea
{
    Q_OBJECT

public:
    static constexpr double minimumColumn = MediaTileLayout::minimumColumn;
    static constexpr double maximumColumn = MediaTileLayout::maximumColumn;
    static constexpr double spacing = MediaTileLayout::spacing;
    static constexpr double margin = MediaTileLayout::margin;

    explicit MediaTileGrid(ThumbnailProvider *provider, QWidget *parent = nullptr);
    ~MediaTileGrid() override;

    // Where the tiles come from; the grid does not own it.
    void setModel(MediaTileModel *model);
    MediaTileModel *model() const { return m_model; }
    // The tiles given whole, in the order shown; each is identified by its clip's relative path.
    void setTiles(const QList<MediaTileInfo> &tiles);
    // Every tile made at once, kept until the model changes: for tests and measurements. The grid itself asks only
    // for the tiles on screen.
    const QList<MediaTileInfo> &tiles() const;
    int count() const;
    QList<QString> order() const;
    QString tileID(int index) const;
    MediaTileInfo tile(int index) const;
    // The index of a tile's identifier; -1 when it is not shown.
    int indexOf(const QString &id) const;
    void setSelection(const QSet<QString> &selected);
    bool isSelected(const QString &id) const { return m_selection.isSelected(id); }

    // The columns the arrow keys move by: max(1, ⌊(width − 16 + 8) ÷ 140⌋).
    int columns() const;
    static int columns(double width);
    QRectF tileRect(int index) const; // in viewport coordinates
    int tileAt(const QPoint &viewportPoint) const;
    // The first and last index of the tiles on screen; last < first when none is.
    std::pair<int, int> shownRange() const;
    void scrollToTile(const QString &id);
    // Puts a tile in the middle of the grid: gliding there when `animated` (unless motion is reduced), at once
    // otherwise.
    void centreOnTile(const QString &id, bool animated);
    // Each tile's own lift under the pointer, by identifier.
    const HoverLifts<QString> &lifts() const { return m_lifts; }

    // What assistive technologies may do with a tile (the choices of its context menu), and doing one of them.
    virtual QStringList tileActions(const QString &id) const;
    virtual void triggerTileAction(const QString &id, const QString &action);

    // A selection or a verified check is still easing in.
    bool isAnimating() const { return m_inView.checksMoving() || m_selection.isMoving(); }
    // How the tile of a shown identifier is drawn now: its selection easing in or out over 0.15 seconds, its
    // verified check springing in as a list row's does, its thumbnail fading in (each at once with reduced motion).
    MediaTilePainter::State tileState(const QString &id) const;
    static constexpr double selectionSeconds = MediaTileSelection::seconds;
    // The fraction the copying ring of a tile on screen shows now: it moves to a new fraction linearly in 0.2 seconds
    // (at once with reduced motion). None when the tile shows no ring.
    std::optional<double> ringFraction(const QString &id) const { return m_inView.rings().fraction(id); }
    static constexpr double ringSeconds = MediaTileRings::seconds;
    // How much of a tile's copying ring shows now: it fades in as the file's copy starts and out as it ends, on the
    // tile's status spring (at once with reduced motion). 0 when the tile shows no ring.
    double ringOpacity(const QString &id) const { return m_inView.rings().opacity(id); }
    // The tiles that hold a thumbnail request or picture now: the ones on screen and, while the grid follows a copy,
    // those the copy is about to bring into view.
    int liveThumbnails() const { return m_inView.pictureCount(); }
    // While a copy runs, the grid follows it down: the tiles of the next two screens below the view (at least the
    // next 60 tiles) ask for their pictures too, after the tiles in view, the nearest first.
    void setFollowingCopy(bool following);
    bool isFollowingCopy() const { return m_followingCopy; }
    static constexpr int aheadScreens = 2;
    static constexpr int aheadAtLeast = 60;

Q_SIGNALS:
    void tileClicked(const QString &id, Qt::KeyboardModifiers modifiers);
    void tileDoubleClicked(const QString &id);
    void contextMenuRequestedForTile(const QString &id, const QPoint &globalPosition);

protected:
    // Where the tile at `index` is drawn while it comes in; at its place by default.
    virtual StaggeredReveal::Pose tilePose(int index) const;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    MediaTileLayout::Grid geometry() const;
    void tilesReset();
    void tilesChanged(const QModelIndex &first, const QModelIndex &last);
    void relayout();
    // Takes the tiles on screen from the model and keeps their thumbnails coming; a tile that turned verified since it
    // was last taken grows its check.
    void updateVisible();
    MediaTilePainter::State stateOf(const MediaTileInfo &tile) const;
    // Where the tile at `index` may draw: its place, moved by its entrance, with room for its lift.
    QRectF reach(const QRectF &rect, int index) const;
    // Draws again the tile of `id` alone, or the part of it that changed, when it is on screen.
    void updateTile(const QString &id, MediaTilePainter::Part part = MediaTilePainter::Part::whole);
    void hover(int index);

    ThemeWatcher m_theme;
    QPointer<MediaTileModel> m_model;
    MediaTileListModel *m_ownModel = nullptr; // the tiles given whole
    QList<QMetaObject::Connection> m_modelLinks;
    mutable std::optional<QList<MediaTileInfo>> m_allTiles;
    MediaTilesInView m_inView;
    bool m_followingCopy = false;
    int m_hovered = -1;
    HoverLifts<QString> m_lifts; // the tile under the pointer rises, the one it left settles back
    SmoothScroll *m_scroll;
    MediaTileSelection m_selection;
};
