/*
 * Serves the stage's items as rows, fetching their words from the stage at each data() call and
 * keeping no more than a row count of its own. After construction that count changes inside a
 * model reset, set off by itemsChanged, so views learn of a new length before they ask for its
 * rows.
 */
#include "ui/main/ClipsListModel.h"

#include "app/MediaStageModel.h"
#include "scanning/FileName.h"

ClipsListModel::ClipsListModel(MediaStageModel &stage, QObject *parent) : QAbstractListModel(parent), m_stage(stage)
{
    connect(&stage, &MediaStageModel::itemsChanged, this, &ClipsListModel::reset);
    m_rows = int(m_stage.items().size());
}

void ClipsListModel::reset()
{
    beginResetModel();
    m_rows = int(m_stage.items().size());
    endResetModel();
}

int ClipsListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int ClipsListModel::rowOf(const QString &id) const
{
    return int(m_stage.order().indexOf(id));
}

QVariant ClipsListModel::data(const QModelIndex &index, int role) const
{
    const QList<MediaStageModel::Item> &items = m_stage.items();
    // Checked against the stage's live list, not m_rows, which keeps its old value until reset()
    // runs.
    if (!index.isValid() || index.row() >= items.size())
        return {};
    const MediaStageModel::Item &item = items.at(index.row());
    const QString fileName = FileName::lastComponent(item.clip.url).toString();
    switch (role) {
    case Qt::DisplayRole:
        return item.planned ? item.planned->fileName : fileName;
    case Qt::AccessibleTextRole:
        switch (m_stage.shownScope()) {
        case ListScope::toCopy: {
            // A planned file in list mode is announced with its row's full sentence; in the grid,
            // or without a plan, with the tile's name and detail.
            if (item.planned && !m_stage.isGrid())
                return MediaStageTexts::plannedRowAccessibility(m_stage.plannedRow(*item.planned));
            const MediaStageModel::Cell cell = m_stage.cell(item);
            return QString(cell.name + u", " + cell.detail);
        }
        case ListScope::offloaded:
            return MediaStageTexts::offloadedAccessibility(fileName, m_stage.isMissing(item.id),
                                                           m_stage.isReoffloading(item.id));
        case ListScope::skipped:
            return MediaStageTexts::skippedAccessibility(fileName, m_stage.cell(item).duration);
        }
        return {};
    case Qt::UserRole:
        return item.id;
    default:
        return {};
    }
}
