#include "scanning/CopyJournal.h"

CopyJournal::CopyJournal(QString filePath) : m_filePath(std::move(filePath)) {}

Expected<quint64> CopyJournal::partialStarting(const QString &)
{
    const std::lock_guard lock(m_mutex);
    return m_nextTicket++;
}

Expected<void> CopyJournal::finishing(const QList<Intent> &)
{
    return {};
}

void CopyJournal::abandoned(quint64) {}
