#include "ui/main/MediaStageGrid.h"

#include "app/MediaStageModel.h"
#include "ui/main/ClipsListAccessible.h"
#include "ui/main/ClipsListView.h"

#include <QKeyEvent>

namespace {

MediaTileInfo::Status::Kind kindOf(MediaStageModel::Cell::Status status)
{
    using Status = MediaStageModel::Cell::Status;
    switch (status) {
    case Status::copying:
        return MediaTileInfo::Status::copying;
    case Status::pending:
        return MediaTileInfo::Status::pending;
    case Status::verified:
        return MediaTileInfo::Status::verified;
    case Status::offloaded:
        return MediaTileInfo::Status::offloaded;
    case Status::missing:
        return MediaTileInfo::Status::missing;
    case Status::skipped:
        return MediaTileInfo::Status::skipped;
    }
    return MediaTileInfo::Status::pending;
}

} // namespace

MediaStageGrid::MediaStageGrid(MediaStageModel &stage, ThumbnailProvider *provider, QWidget *parent)
    : MediaTileGrid(provider, parent), m_stage(stage)
{
    setAccessibleDescription(QStringLiteral("Press Space to preview the selected file with Preview"));
    refreshTiles();
    connect(&stage, &MediaStageModel::itemsChanged, this, &MediaStageGrid::refreshTiles);
    connect(&stage, &MediaStageModel::rowsChanged, this, &MediaStageGrid::refreshTiles);
    connect(&stage, &MediaStageModel::selectionChanged, this, &MediaStageGrid::refreshSelection);
    connect(&stage, &MediaStageModel::listFocusRequested, this, [this] {
        if (m_stage.isGrid())
            setFocus(Qt::MouseFocusReason);
    });
    connect(&stage, &MediaStageModel::currentFileChanged, this, &MediaStageGrid::followCurrent);
    connect(this, &MediaTileGrid::tileClicked, this, [this](const QString &id, Qt::KeyboardModifiers modifiers) {
        m_stage.click(id, modifierOf(modifiers), 1);
    });
    connect(this, &MediaTileGrid::tileDoubleClicked, this, [this](const QString &id) {
        m_stage.click(id, ClipSelection::Modifier::none, 2);
    });
    connect(this, &MediaTileGrid::contextMenuRequestedForTile, this, [this](const QString &id, const QPoint &at) {
        ClipsListView::showMenu(m_stage, id, at, this);
    });
}

QStringList MediaStageGrid::tileActions(const QString &id) const
{
    return ClipsListAccessible::actionNames(m_stage, id);
}

void MediaStageGrid::triggerTileAction(const QString &id, const QString &action)
{
    ClipsListAccessible::doAction(m_stage, id, action);
}

ClipSelection::Modifier MediaStageGrid::modifierOf(Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::ControlModifier)
        return ClipSelection::Modifier::command;
    if (modifiers & Qt::ShiftModifier)
        return ClipSelection::Modifier::shift;
    return ClipSelection::Modifier::none;
}

void MediaStageGrid::refreshTiles()
{
    // The items are made only when asked for, and only while the grid is the layout shown.
    if (!m_stage.isGrid() || !m_stage.session()) {
        if (!tiles().isEmpty())
            setTiles({});
        return;
    }
    // A list on its way brings its own refresh; the tiles of the one before stay until then.
    if (m_stage.itemsPending())
        return;
    QList<MediaTileInfo> tiles;
    const QList<MediaStageModel::Item> &items = m_stage.items();
    const QList<MediaStageModel::Cell> cells = m_stage.cells(items);
    tiles.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const MediaStageModel::Item &item = items.at(i);
        const MediaStageModel::Cell &cell = cells.at(i);
        MediaTileInfo tile;
        tile.clip = item.clip;
        tile.name = cell.name;
        tile.detail = cell.detail;
        tile.duration = cell.duration;
        tile.sidecars = cell.sidecars;
        tile.status = {kindOf(cell.status), cell.fraction};
        tile.isReoffload = cell.isReoffload;
        tile.isIncludedShort = cell.isIncludedShort;
        tile.isPlaceholderName = cell.isPlaceholderName;
        tiles.append(std::move(tile));
    }
    setTiles(tiles);
    refreshSelection();
}

void MediaStageGrid::refreshSelection()
{
    setSelection(m_stage.selection().selected);
}

QRect MediaStageGrid::itemRect(const QString &id) const
{
    const qsizetype index = order().indexOf(id);
    return index < 0 ? QRect() : tileRect(int(index)).toAlignedRect();
}

bool MediaStageGrid::navigate(MediaStageModel &stage, int key, int rowStride)
{
    switch (key) {
    case Qt::Key_Space:
        stage.pressSpace();
        return true;
    case Qt::Key_Up:
        stage.move(-rowStride);
        return true;
    case Qt::Key_Down:
        stage.move(rowStride);
        return true;
    case Qt::Key_Left:
        stage.move(-1);
        return true;
    case Qt::Key_Right:
        stage.move(1);
        return true;
    case Qt::Key_Escape:
        stage.escape();
        return true;
    default:
        return false;
    }
}

void MediaStageGrid::keyPressEvent(QKeyEvent *event)
{
    if (!navigate(m_stage, event->key(), columns())) {
        MediaTileGrid::keyPressEvent(event);
        return;
    }
    event->accept();
    if (m_stage.selection().focus)
        scrollToTile(*m_stage.selection().focus);
}

void MediaStageGrid::focusInEvent(QFocusEvent *event)
{
    MediaTileGrid::focusInEvent(event);
    m_stage.setListFocused(true);
}

void MediaStageGrid::focusOutEvent(QFocusEvent *event)
{
    MediaTileGrid::focusOutEvent(event);
    m_stage.setListFocused(false);
}

void MediaStageGrid::followCurrent(const QString &itemID)
{
    if (isVisible() && m_stage.shownScope() == ListScope::toCopy)
        scrollToTile(itemID);
}

void MediaStageGrid::showEvent(QShowEvent *event)
{
    refreshTiles();
    MediaTileGrid::showEvent(event);
    // A grid opened in the middle of an offload starts at the file being copied.
    if (const QString current = m_stage.currentItemID(); !current.isEmpty())
        followCurrent(current);
}
