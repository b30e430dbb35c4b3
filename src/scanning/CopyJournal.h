#pragma once

#include "platform/Expected.h"
#include "scanning/LedgerEntry.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>

// What the copies under way are doing, kept in a small file beside the ledger so that a run killed at any instant
// leaves nothing that the next run cannot finish or clean up: a partial file is noted before it is created, and a
// verified copy is noted, flushed to the device, before it takes its final name. Once the ledger holds a copy on
// disk, its notes are dropped. Safe to use from any thread.
//
// Each line of the file is one JSON object naming the run (a fresh id per process) and the copy's ticket:
//   {"partial":…,"run":…,"ticket":N}                  a partial file is about to be created
//   {"entry":{…ledger entry…},"partial":…,"run":…,"ticket":N}   the verified copy is about to take its final name
//   {"abandoned":true,"run":…,"ticket":N}              the copy ended without one; its partial file is gone
// A line cut short by a crash is ignored.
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

    // A copy an earlier run left open: a partial file that may still be there, and, once it was verified, the entry
    // of the copy that was about to take its final name.
    struct Leftover
    {
        QString partialPath;
        std::optional<LedgerEntry> intent;
        friend bool operator==(const Leftover &, const Leftover &) = default;
    };

    // What finishing an earlier run's leftovers did.
    struct Recovery
    {
        QList<LedgerEntry> recorded; // whole copies found or finished, now in the ledger
        QStringList removed;         // partial files and empty claims of final names that were removed
        QStringList failures;        // sentences: what could not be finished or cleaned up
        friend bool operator==(const Recovery &, const Recovery &) = default;
    };

    // Reads what earlier runs left in the file; opens it for writing only when this run first notes something.
    explicit CopyJournal(QString filePath);
    ~CopyJournal();
    CopyJournal(const CopyJournal &) = delete;
    CopyJournal &operator=(const CopyJournal &) = delete;

    QString filePath() const { return m_filePath; }

    // A partial file is about to be created at `partialPath`. Returns the ticket that the later calls name.
    [[nodiscard]] Expected<quint64> partialStarting(const QString &partialPath);
    // Verified copies about to take their final names; on success every one of them is on the device.
    [[nodiscard]] Expected<void> finishing(const QList<Intent> &intents);
    // The copy failed or was cancelled and its partial file is gone: nothing is left to recover.
    void abandoned(quint64 ticket);

    // The ledger now holds these copies on disk (by LedgerEntry::id): their notes go.
    void settle(const QSet<QString> &savedIds);

    // What earlier runs left open, in the order they noted it.
    QList<Leftover> leftovers() const;
    // Earlier runs' leftovers have been dealt with: they leave the file.
    void dropLeftovers();

private:
    struct Open
    {
        QString partialPath;
        std::optional<LedgerEntry> intent;
    };

    void readEarlierRuns();
    Expected<void> appendLocked(const QByteArray &lines, bool durable);
    Expected<void> openLocked();
    void rewriteLocked();
    QByteArray lineLocked(quint64 ticket, const Open &open) const;

    const QString m_filePath;
    const QString m_run;
    mutable std::mutex m_mutex;
    int m_fd = -1;
    quint64 m_nextTicket = 1;
    QHash<quint64, Open> m_open;       // this run's copies under way
    QList<QByteArray> m_earlierLines;  // earlier runs' open notes, kept as read until recovery deals with them
    QList<Leftover> m_leftovers;
};
