#pragma once

#include "ui/main/models/CardStage.h"

#include <QAbstractListModel>

// The rows of the card stage's list as the model last published them, with the selected card's format status. Rows
// keep their place while the same cards stay listed, so a repaint follows a change without rebuilding the list.
class CardListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void setRows(const QList<CardStage::Row> &rows, const CardStage::FormatStatus &status);
    // The card at `from` is mounted at `to` now, the same card: its row stays the row it is, not one gone and another
    // come, so the list keeps its place, current row and selection through the rows set next.
    void moveCard(const CardVolume &from, const CardVolume &to);

    const QList<CardStage::Row> &rows() const { return m_rows; }
    const CardStage::Row &row(int index) const { return m_rows.at(index); }
    CardStage::FormatStatus formatStatus() const { return m_status; }
    // The row that carries the card actions and the format status line, or -1.
    int actionsRow() const;

    // The text assistive technologies read for a row: its name and subtitle, then the sentence its status line shows
    // (`status`), in the words the eye reads there.
    static QString accessibleText(const CardStage::Row &row, const CardStage::FormatStatus &status);
    // The same for a row the selection is not on, whose status line says its eject or why it was not erased.
    static QString accessibleText(const CardStage::Row &row);
    // The status line the row at `index` shows: the format status for the row that carries the actions, else its
    // eject or why it was not erased.
    CardStage::FormatStatus shownStatus(int index) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<CardStage::Row> m_rows;
    CardStage::FormatStatus m_status;
};
