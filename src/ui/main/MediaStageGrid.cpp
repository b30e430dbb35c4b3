/*
 * Connects the tile grid to the stage and to the selection. Clicks, keys and menu requests go to
 * the selection or to MediaListInput, and the tiles' highlight is set from the selection when it
 * reports a change, so the grid holds no selection of its own. The stage's signals decide whether
 * the view follows the copy, which it does while the list of files to copy is shown. A hidden grid
 * lets changes of the current file pass and catches up in showEvent.
 */
#include "ui/main/MediaStageGrid.h"

#include "app/media/MediaStageModel.h"
#include "ui/main/MediaListInput.h"
#include "ui/main/models/MediaStageTileModel.h"

#include <QContextMenuEvent>
#include <QKeyEvent>

MediaStageGrid::MediaStageGrid(MediaStageModel &stage, MediaSelection &selection, const MediaListMarks &marks,
                               ThumbnailProvider *provider, QWidget *parent)
    : MediaTileGrid(provider, parent),
      m_stage(stage),
      m_selection(selection),
      m_tiles(new MediaStageTileModel(stage, marks, this))
{
    setAccessibleDescription(QStringLiteral("Press Space to preview the selected file with Preview"));
    setModel(m_tiles);
    refreshSelection();
    // A reset replaces the tiles, so the selection is handed to the grid again.
    connect(m_tiles, &QAbstractItemModel::modelReset, this, &MediaStageGrid::refreshSelection);
    connect(&selection, &MediaSelection::selectionChanged, this, &MediaStageGrid::refreshSelection);
    connect(&selection, &MediaSelection::listFocusRequested, this, [this] {
        if (m_stage.isGrid())
            setFocus(Qt::MouseFocusReason);
    });
    connect(&stage, &MediaStageModel::currentFileChanged, this,
            [this](const QString &itemID) { followCurrent(itemID, true); });
    // The three signals share one slot because refreshFollowing works out its answer afresh from
    // the stage, whichever of them arrived.
    for (const auto changed : {&MediaStageModel::copyingChanged, &MediaStageModel::stateChanged,
                               &MediaStageModel::sessionReplaced})
        connect(&stage, changed, this, &MediaStageGrid::refreshFollowing);
    // Signals report later changes, so the state at construction is read here once.
    refreshFollowing();
    connect(this, &MediaTileGrid::tileClicked, this, [this](const QString &id, Qt::KeyboardModifiers modifiers) {
        m_selection.click(id, MediaListInput::modifierOf(modifiers), 1);
    });
    connect(this, &MediaTileGrid::tileDoubleClicked, this, [this](const QString &id) {
        m_selection.click(id, ClipSelection::Modifier::none, 2);
    });
    connect(this, &MediaTileGrid::contextMenuRequestedForTile, this, [this](const QString &id, const QPoint &at) {
        MediaListInput::showMenu(m_selection, id, at, this);
    });
}

void MediaStageGrid::setReveal(const StaggeredReveal *reveal)
{
    // m_reveal is a QPointer and turns null when the reveal is destroyed; tilePose then gives the
    // default pose.
    m_reveal = reveal;
    connect(reveal, &StaggeredReveal::moved, viewport(), qOverload<>(&QWidget::update));
}

StaggeredReveal::Pose MediaStageGrid::tilePose(int index) const
{
    if (!m_reveal || m_stage.shownScope() != ListScope::toCopy)
        return {};
    return m_reveal->pose(index);
}

QStringList MediaStageGrid::tileActions(const QString &id) const
{
    return MediaListInput::actionNames(m_selection, id);
}

void MediaStageGrid::triggerTileAction(const QString &id, const QString &action)
{
    MediaListInput::doAction(m_selection, id, action);
}

void MediaStageGrid::refreshSelection()
{
    setSelection(m_selection.selection().selected);
}

QRect MediaStageGrid::itemRect(const QString &id) const
{
    const int index = indexOf(id);
    // Tile edges can be fractional, so the rectangle grows to whole pixels: a left edge of 10.4
    // and a width of 20 cover 10 to 31, 21 pixels wide.
    return index < 0 ? QRect() : tileRect(index).toAlignedRect();
}

void MediaStageGrid::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && event->modifiers() & Qt::ShiftModifier)) {
        event->accept();
        showFocusedMenu();
        return;
    }
    // The column count goes along because Up and Down move by a whole row. A key that navigate
    // does not take goes on to the base class and is not accepted here.
    if (!MediaListInput::navigate(m_selection, event->key(), columns())) {
        MediaTileGrid::keyPressEvent(event);
        return;
    }
    event->accept();
    // The focus is read after navigate, since the key may just have moved it.
    if (m_selection.selection().focus)
        scrollToTile(*m_selection.selection().focus);
}

void MediaStageGrid::contextMenuEvent(QContextMenuEvent *event)
{
    // A keyboard's menu request comes where the pointer happens to be, not where the focus is.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        showFocusedMenu();
        return;
    }
    MediaTileGrid::contextMenuEvent(event);
}

void MediaStageGrid::showFocusedMenu()
{
    // A copy of the focus, so the identifier stays the same through the scrolling and the menu
    // call, even if the selection changes meanwhile.
    const std::optional<QString> focus = m_selection.selection().focus;
    if (!focus || indexOf(*focus) < 0)
        return;
    // The tile is scrolled to before its rectangle is read: itemRect is relative to the viewport,
    // and the menu opens at the tile's centre.
    scrollToTile(*focus);
    MediaListInput::showMenu(m_selection, *focus, viewport()->mapToGlobal(itemRect(*focus).center()), this);
}

void MediaStageGrid::focusInEvent(QFocusEvent *event)
{
    MediaTileGrid::focusInEvent(event);
    m_selection.setListFocused(true);
}

void MediaStageGrid::focusOutEvent(QFocusEvent *event)
{
    MediaTileGrid::focusOutEvent(event);
    m_selection.setListFocused(false);
}

void MediaStageGrid::followCurrent(const QString &itemID, bool animated)
{
    if (isVisible() && m_stage.shownScope() == ListScope::toCopy)
        centreOnTile(itemID, animated);
}

void MediaStageGrid::refreshFollowing()
{
    setFollowingCopy(m_stage.isCopying() && m_stage.shownScope() == ListScope::toCopy);
}

void MediaStageGrid::showEvent(QShowEvent *event)
{
    // The model goes first, before the base class handles the show and before followCurrent looks
    // for the current file's tile.
    m_tiles->takeItems();
    MediaTileGrid::showEvent(event);
    // A grid opened in the middle of an offload starts at the file being copied.
    if (const QString current = m_stage.currentItemID(); !current.isEmpty())
        followCurrent(current, false);
}
