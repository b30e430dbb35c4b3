#include "ui/main/models/CardListModel.h"

namespace {

bool sameCards(const QList<CardStage::Row> &a, const QList<CardStage::Row> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i).card != b.at(i).card)
            return false;
    }
    return true;
}

} // namespace

void CardListModel::setRows(const QList<CardStage::Row> &rows, const CardStage::FormatStatus &status)
{
    if (!sameCards(rows, m_rows)) {
        beginResetModel();
        m_rows = rows;
        m_status = status;
        endResetModel();
        return;
    }
    if (rows == m_rows && status == m_status)
        return;
    m_rows = rows;
    m_status = status;
    // Heights change with the status line and the subtitle's lines.
    Q_EMIT layoutAboutToBeChanged();
    Q_EMIT layoutChanged();
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
}

void CardListModel::moveCard(const CardVolume &from, const CardVolume &to)
{
    m_rows = CardStage::withCardMoved(m_rows, from, to);
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
}

int CardListModel::actionsRow() const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).carriesActions())
            return int(i);
    }
    return -1;
}

QString CardListModel::accessibleText(const CardStage::Row &row, const CardStage::FormatStatus &status)
{
    // What the status line says ("Ejecting…", why the eject failed or the card was not erased, "Formatting…") is
    // heard as it is seen, selected or not.
    return row.card.name + (row.isNew ? QStringLiteral(", new, ") : QStringLiteral(", ")) + row.subtitle
         + (status.text.isEmpty() ? QString() : QStringLiteral(", ") + status.text);
}

QString CardListModel::accessibleText(const CardStage::Row &row)
{
    return accessibleText(row, CardStage::refusalStatus(row));
}

CardStage::FormatStatus CardListModel::shownStatus(int index) const
{
    const CardStage::Row &row = m_rows.at(index);
    return row.carriesActions() ? m_status : CardStage::refusalStatus(row);
}

int CardListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CardListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const CardStage::Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.card.name;
    case Qt::ToolTipRole:
        // Fixed wording only: the card's own texts never reach a tooltip, which would guess rich text.
        return row.help.isEmpty() ? QVariant() : QVariant(row.help);
    case Qt::AccessibleTextRole:
        return accessibleText(row, shownStatus(index.row()));
    default:
        return {};
    }
}
