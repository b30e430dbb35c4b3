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

    const QList<CardStage::Row> &rows() const { return m_rows; }
    const CardStage::Row &row(int index) const { return m_rows.at(index); }
    CardStage::FormatStatus formatStatus() const { return m_status; }
    // The row that carries the card actions and the format status line, or -1.
    int actionsRow() const;

    // The text assistive technologies read for a row: its name and subtitle.
    static QString accessibleText(const CardStage::Row &row);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<CardStage::Row> m_rows;
    CardStage::FormatStatus m_status;
};
