#pragma once

#include "app/media/ListScope.h"
#include "app/media/MediaStageModel.h"

#include <QAbstractListModel>
#include <QHash>
#include <QSet>

// The shown media list as a Qt model: one row per item of the stage's current list (a file, or in the grid a tile).
// The model keeps the list it was last given, so that asking for a row never makes the list again; a new list with
// the same items in the same order (a new plan, another project name) updates only the rows whose words changed, and
// a change of the rows' marks, the selection or the focus updates rows, never resets the model. The rows' words are
// made when a view asks for them, so a list of thousands of files costs nothing until painted.
class ClipsListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // What the row delegate paints, beside Qt::DisplayRole (the shown name) and Qt::AccessibleTextRole.
    enum Role {
        IdRole = Qt::UserRole, // QString: the item's identifier
        ScopeRole,             // ListScope: the list the row belongs to
        ClipRole,              // Clip: the file on the card
        PlannedRowRole,        // MediaStageTexts::PlannedRow: a to-copy row's planned name and state
        SelectedRole,          // bool
        ListFocusedRole,       // bool: the list has the keyboard's focus (a stronger selection fill)
        ThumbnailsRole,        // bool: the rows show pictures
        MissingRole,           // bool: an offloaded file whose copy is missing
        ReoffloadRole,         // bool: an offloaded file that will be copied again
        DetailRole,            // QString: an offloaded or skipped row's second line
    };

    ClipsListModel(MediaStageModel &stage, const MediaSelection &selection, const MediaListMarks &marks,
                   QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The row of an item's identifier; -1 when it is not shown.
    int rowOf(const QString &id) const;
    // The item a row shows, as the model was last given it.
    const MediaStageModel::Item &item(int row) const { return m_items.at(row); }

private:
    void takeItems();
    void marksChanged();
    void selectionChanged();
    void listFocusChanged();
    void emitRows(const QList<int> &rows, const QList<int> &roles);

    MediaStageModel &m_stage;
    const MediaSelection &m_selection;
    const MediaListMarks &m_marks;
    QList<MediaStageModel::Item> m_items;
    ListScope m_scope = ListScope::toCopy;
    bool m_grid = false;
    QHash<QString, int> m_rows;
    QSet<QString> m_selected;
};
