/*
 * Turns the stage's list into tile rows and its marks into the words on them. itemsChanged leads
 * to takeItems, which either resets the model or replaces the list in place and announces the
 * altered rows; marksChanged leaves the list alone and has the rows read again. The path lookup is
 * rebuilt only on a reset, which is enough because a replacement in place has the same paths in
 * the same order.
 */
#include "ui/main/models/MediaStageTileModel.h"

#include <algorithm>

namespace {

// Maps case by case instead of casting, so the two enumerations need not share an order or values.
// The return after the switch answers for a value outside the enumeration.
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
    case Status::failed:
        return MediaTileInfo::Status::failed;
    case Status::notCopied:
        return MediaTileInfo::Status::notCopied;
    }
    return MediaTileInfo::Status::pending;
}

} // namespace

MediaStageTileModel::MediaStageTileModel(MediaStageModel &stage, const MediaListMarks &marks, QObject *parent)
    : MediaTileModel(parent), m_stage(stage), m_marks(marks)
{
    connect(&stage, &MediaStageModel::itemsChanged, this, &MediaStageTileModel::takeItems);
    connect(&marks, &MediaListMarks::marksChanged, this, &MediaStageTileModel::marksChanged);
    // Fills the model at once, since a signal sent before the connections existed was not heard.
    takeItems();
}

void MediaStageTileModel::takeItems()
{
    // Stays empty outside the grid or without a session, and the code below then clears the tiles.
    // A pending list returns early instead and clears nothing.
    QList<MediaStageModel::Item> items;
    if (m_stage.isGrid() && m_stage.session()) {
        if (m_stage.itemsPending())
            return;
        // The stage has just made its list: taking it is sharing it.
        items = m_stage.items();
    }
    const ListScope scope = m_stage.shownScope();
    // The same paths under another scope still count as different rows. The sizes are compared
    // first because std::equal reads as many elements from m_items as items holds.
    const bool sameRows = scope == m_scope && items.size() == m_items.size()
        && std::equal(items.cbegin(), items.cend(), m_items.cbegin(),
                      [](const MediaStageModel::Item &a, const MediaStageModel::Item &b) {
                          return a.clip.relativePath == b.clip.relativePath;
                      });
    if (!sameRows) {
        beginResetModel();
        m_items = std::move(items);
        m_scope = scope;
        m_rows.clear();
        m_rows.reserve(m_items.size());
        for (int row = 0; row < m_items.size(); ++row)
            m_rows.insert(m_items.at(row).clip.relativePath, row);
        m_placeholderNames = !m_items.isEmpty() && m_marks.cell(m_items.constFirst()).isPlaceholderName;
        endResetModel();
        return;
    }
    // Equal data pointers mean both lists share one buffer, so no row can differ. The empty test
    // also guards the constFirst call below.
    if (items.isEmpty() || items.constData() == m_items.constData())
        return;
    // Whether the names are placeholders belongs to the whole plan: when that changes, every tile does.
    const bool placeholderNames = m_marks.cell(items.constFirst()).isPlaceholderName;
    QList<int> changed;
    for (int row = 0; row < items.size(); ++row) {
        const MediaStageModel::Item &now = items.at(row);
        const MediaStageModel::Item &was = m_items.at(row);
        if (placeholderNames != m_placeholderNames || now.planned != was.planned || now.clip != was.clip
            || now.sidecars != was.sidecars || now.plannedSidecars != was.plannedSidecars
            || now.skippedSidecars != was.skippedSidecars)
            changed.append(row);
    }
    // The new items go in before the signal, because a view may read the rows back while
    // dataChanged is being sent.
    m_items = std::move(items);
    m_placeholderNames = placeholderNames;
    emitRows(changed);
}

void MediaStageTileModel::marksChanged()
{
    // The stage does not say which tiles' marks changed: the tiles are asked again, their items stay. The grid asks
    // only for the ones it shows.
    if (!m_items.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_items.size()) - 1));
}

int MediaStageTileModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QString MediaStageTileModel::id(int row) const
{
    return m_items.at(row).clip.relativePath;
}

MediaTileInfo MediaStageTileModel::tile(int row) const
{
    const MediaStageModel::Item &item = m_items.at(row);
    // The marks are asked on each call and nothing of the answer is kept, which is why
    // marksChanged only has to announce the rows.
    const MediaStageModel::Cell cell = m_marks.cell(item);
    MediaTileInfo tile;
    tile.clip = item.clip;
    tile.name = cell.name;
    tile.detail = cell.detail;
    tile.duration = cell.duration;
    tile.sidecars = cell.sidecars;
    tile.status = {kindOf(cell.status), cell.fraction};
    tile.outcome = cell.outcome;
    tile.isReoffload = cell.isReoffload;
    tile.isIncludedShort = cell.isIncludedShort;
    tile.isPlaceholderName = cell.isPlaceholderName;
    return tile;
}

Clip MediaStageTileModel::clip(int row) const
{
    return m_items.at(row).clip;
}

int MediaStageTileModel::rowOf(const QString &id) const
{
    return m_rows.value(id, -1);
}
