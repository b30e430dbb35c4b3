#pragma once

#include "platform/Expected.h"
#include "scanning/LedgerEntry.h"

#include <QHash>
#include <QList>
#include <QString>

#include <mutex>

class Ledger;

// What the copies under way are doing, kept in a small file beside the ledger so that a run killed at any instant
// leaves nothing that the next run cannot finish or clean up: a partial file is noted before it is created, and a
// verified copy is noted, flushed to the device, before it takes its final name. Safe to use from any thread.
class CopyJournal
{
public:
    // One verified copy about to take its final name: its ledger entry (destinationPath is the final path) and the
    // partial file it is renamed from.
    struct Intent
    {
        quint64 ticket = 0;
        QString partialPath;
        LedgerEntry entry;
        friend bool operator==(const Intent &, const Intent &) = default;
    };

    explicit CopyJournal(QString filePath);

    QString filePath() const { return m_filePath; }

    // A partial file is about to be created at `partialPath`. Returns the ticket that the later calls name.
    [[nodiscard]] Expected<quint64> partialStarting(const QString &partialPath);
    // Verified copies about to take their final names; on success every one of them is on the device.
    [[nodiscard]] Expected<void> finishing(const QList<Intent> &intents);
    // The copy failed or was cancelled and its partial file is gone: nothing is left to recover.
    void abandoned(quint64 ticket);

private:
    const QString m_filePath;
    std::mutex m_mutex;
    quint64 m_nextTicket = 1;
};
