#pragma once

#include <QAbstractListModel>

class MediaStageModel;

// The shown media list as a Qt model: one row per item of the stage's current list (a file, or in the grid a tile).
// The rows' words are made when a view asks for them, so a list of thousands of files costs nothing until painted.
class ClipsListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit ClipsListModel(MediaStageModel &stage, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    MediaStageModel &stage() const { return m_stage; }
    // The row of an item's identifier; -1 when it is not shown.
    int rowOf(const QString &id) const;

private:
    void reset();

    MediaStageModel &m_stage;
    int m_rows = 0;
};
