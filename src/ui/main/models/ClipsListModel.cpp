/*
 * Presents the media stage's items as a flat list and tells views as narrowly as it can what
 * changed. It keeps the items, scope, grid flag and selected identifiers it last published, so
 * that each signal from the stage or the selection can be compared with them. takeItems() either
 * resets the list or reports single rows, while the other handlers only ask for rows to be read
 * again. data() takes the item from the kept list but asks the marks afresh on each call. Stage,
 * selection and marks are used by reference and must outlive the model.
 */
#include "ui/main/models/ClipsListModel.h"

#include "scanning/FileName.h"

#include <QDir>

#include <algorithm>

ClipsListModel::ClipsListModel(MediaStageModel &stage, const MediaSelection &selection, const MediaListMarks &marks,
                               QObject *parent)
    : QAbstractListModel(parent), m_stage(stage), m_selection(selection), m_marks(marks)
{
    connect(&stage, &MediaStageModel::itemsChanged, this, &ClipsListModel::takeItems);
    connect(&marks, &MediaListMarks::marksChanged, this, &ClipsListModel::marksChanged);
    connect(&selection, &MediaSelection::selectionChanged, this, &ClipsListModel::selectionChanged);
    connect(&selection, &MediaSelection::listFocusedChanged, this, &ClipsListModel::listFocusChanged);
    // No view can be attached during construction, so the first state is taken without a reset.
    m_items = m_stage.items();
    m_scope = m_stage.shownScope();
    m_grid = m_stage.isGrid();
    for (int row = 0; row < m_items.size(); ++row)
        m_rows.insert(m_items.at(row).id, row);
    m_selected = m_selection.selection().selected;
}

void ClipsListModel::takeItems()
{
    // The stage has just made its list: taking it is sharing it.
    QList<MediaStageModel::Item> items = m_stage.items();
    const ListScope scope = m_stage.shownScope();
    const bool grid = m_stage.isGrid();
    // The sizes must be compared before std::equal(), which is given no end for m_items and reads
    // as many entries from it as `items` has.
    const bool sameRows = scope == m_scope && grid == m_grid && items.size() == m_items.size()
        && std::equal(items.cbegin(), items.cend(), m_items.cbegin(),
                      [](const MediaStageModel::Item &a, const MediaStageModel::Item &b) { return a.id == b.id; });
    if (!sameRows) {
        // Everything that describes the rows is exchanged inside the reset, so a view that reads
        // on endResetModel() never meets new items with an old scope or row index.
        beginResetModel();
        m_items = std::move(items);
        m_scope = scope;
        m_grid = grid;
        m_rows.clear();
        m_rows.reserve(m_items.size());
        for (int row = 0; row < m_items.size(); ++row)
            m_rows.insert(m_items.at(row).id, row);
        m_selected = m_selection.selection().selected;
        endResetModel();
        return;
    }
    // The same files in the same order (a new plan): only the rows whose planned name or companions changed.
    QList<int> changed;
    // Compares against the old items, so this must finish before they are replaced below. The row
    // index needs no update, since identifiers and order are the same.
    for (int row = 0; row < items.size(); ++row) {
        const MediaStageModel::Item &now = items.at(row);
        const MediaStageModel::Item &was = m_items.at(row);
        if (now.planned != was.planned || now.clip != was.clip || now.sidecars != was.sidecars
            || now.plannedSidecars != was.plannedSidecars || now.skippedSidecars != was.skippedSidecars)
            changed.append(row);
    }
    m_items = std::move(items);
    // An empty role list tells views that any role may have changed.
    emitRows(changed, {});
}

void ClipsListModel::marksChanged()
{
    // The stage does not say which rows' marks changed (a verified copy, the file being copied, the ledger): the rows
    // are asked again, their items stay.
    if (!m_items.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_items.size()) - 1));
}

void ClipsListModel::selectionChanged()
{
    // Finds the rows whose state flipped: going from {a, b} to {b, c} reports a and c but not b.
    // Selected identifiers without a row in this list are passed over.
    const QSet<QString> &selected = m_selection.selection().selected;
    QList<int> changed;
    for (const QString &id : std::as_const(m_selected))
        if (!selected.contains(id))
            if (const int row = rowOf(id); row >= 0)
                changed.append(row);
    for (const QString &id : selected)
        if (!m_selected.contains(id))
            if (const int row = rowOf(id); row >= 0)
                changed.append(row);
    // Must be stored before the signal goes out, because views answer it by reading SelectedRole,
    // which looks here.
    m_selected = selected;
    // The sets give no order, and emitRows() needs ascending rows to find neighbours.
    std::sort(changed.begin(), changed.end());
    emitRows(changed, {SelectedRole});
}

void ClipsListModel::listFocusChanged()
{
    // The selected rows are drawn in the accent colour only while the list has the keyboard.
    if (!m_items.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_items.size()) - 1), {ListFocusedRole});
}

// Expects `rows` in ascending order; an empty list emits nothing.
void ClipsListModel::emitRows(const QList<int> &rows, const QList<int> &roles)
{
    // Runs of neighbouring rows go as one range.
    for (qsizetype i = 0; i < rows.size();) {
        qsizetype end = i;
        // Rows 2, 3, 4 and 7 go out as 2 to 4 and 7 to 7. A repeated row would join its run as
        // well.
        while (end + 1 < rows.size() && rows.at(end + 1) <= rows.at(end) + 1)
            ++end;
        Q_EMIT dataChanged(index(rows.at(i)), index(rows.at(end)), roles);
        i = end + 1;
    }
}

int ClipsListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

int ClipsListModel::rowOf(const QString &id) const
{
    // An identifier that is not listed gives -1, which callers must test before building an index.
    return m_rows.value(id, -1);
}

QVariant ClipsListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const MediaStageModel::Item &item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // A planned file goes by the name its copy will get, any other by the name it has at its
        // source.
        return item.planned ? item.planned->fileName : FileName::lastComponent(item.clip.url).toString();
    case Qt::AccessibleTextRole: {
        const QString fileName = FileName::lastComponent(item.clip.url).toString();
        switch (m_scope) {
        case ListScope::toCopy: {
            // The planned sentence belongs to the list layout. The grid, and a file without a
            // plan, read out the cell's own name and detail instead.
            if (item.planned && !m_grid)
                return MediaStageTexts::plannedRowAccessibility(m_marks.plannedRow(*item.planned));
            const MediaStageModel::Cell cell = m_marks.cell(item);
            return QString(cell.name + u", " + cell.detail);
        }
        case ListScope::offloaded:
            return MediaStageTexts::offloadedAccessibility(fileName, m_marks.isMissing(item.id),
                                                           m_marks.isReoffloading(item.id));
        case ListScope::skipped:
            return MediaStageTexts::skippedAccessibility(fileName, m_marks.cell(item).duration);
        }
        return {};
    }
    case IdRole:
        return item.id;
    case ScopeRole:
        return QVariant::fromValue(m_scope);
    case ClipRole:
        return QVariant::fromValue(item.clip);
    case PlannedRowRole:
        // Without a plan the variant stays invalid, so a reader must check it before unpacking a
        // row.
        if (!item.planned)
            return {};
        return QVariant::fromValue(m_marks.plannedRow(*item.planned));
    case SelectedRole:
        return m_selected.contains(item.id);
    case ListFocusedRole:
        // One value for the whole list, which is why listFocusChanged() reports every row rather
        // than the selected ones.
        return m_selection.listFocused();
    case ThumbnailsRole:
        return m_marks.showsThumbnailsInRows();
    case MissingRole:
        return m_marks.isMissing(item.id);
    case ReoffloadRole:
        return m_marks.isReoffloading(item.id);
    case DetailRole:
        switch (m_scope) {
        case ListScope::toCopy:
            return {};
        // A missing copy takes precedence over what the ledger recorded about the offload.
        case ListScope::offloaded:
            return m_marks.isMissing(item.id)
                ? QStringLiteral("Copy missing at the destination")
                : MediaStageTexts::offloadedDetail(m_marks.ledgerEntry(item.clip), QDir::homePath());
        case ListScope::skipped:
            // The duration is asked for only while there is a session; size and skipped sidecars
            // come from the item and are given either way.
            return MediaStageTexts::skippedDetail(m_stage.session() ? m_marks.cell(item).duration : std::nullopt,
                                                  item.clip.size, item.skippedSidecars);
        }
        return {};
    default:
        return {};
    }
}
