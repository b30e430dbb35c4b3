#pragma once

#include "platform/Expected.h"
#include "scanning/LedgerEntries.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class CopyJournal;

// The ledger's file: read once as the ledger starts, then rewritten whole, atomically, by every save. An unreadable
// file is set aside, never overwritten. After each save the journal learns which copies are now safely recorded, so
// that its notes shrink as the ledger grows. Saving is one thread's work (the ledger's writer); loading comes first.
class LedgerFile
{
public:
    // A file that was not a ledger as a whole: what was kept of it, where it is now, and why.
    struct Damage
    {
        qsizetype kept = 0; // the entries that stood whole before the damage, now the ledger's
        QString filePath;   // the damaged file, set aside, or under its own name when that failed
        bool saveBlocked = false;
        QString reason; // why the file was no whole ledger, as the user reads it
        friend bool operator==(const Damage &, const Damage &) = default;
    };

    struct Loaded
    {
        LedgerEntries entries;
        QString error;            // why the file could not be read, as the user reads it; empty when it was read
        bool saveBlocked = false; // it could not even be set aside: nothing may overwrite it
        bool saveNow = false;     // entries were kept from a damaged file: they belong on disk before anything else
        std::optional<Damage> damage;
    };

    LedgerFile(QString path, CopyJournal &journal);

    // Reads the file on the calling thread; an unreadable one is set aside, named for the time `now` gives, and the
    // entries that stand whole before its damage are kept.
    Loaded load(const std::function<QDateTime()> &now) const;
    // A save killed in the middle (the process ended, the machine stopped) left its temporary beside the file; it
    // goes before the first save, on the saving thread.
    void removeLeftovers() const;
    // The bytes of `entries`, the ledger's state at `version`; the entries added since the last encoding are noted
    // for the journal.
    QByteArray encode(const LedgerEntries &entries, quint64 version);
    // Writes the bytes encoded for `version`; once they are on disk the journal lets go of the copies they record.
    Expected<void> write(const QByteArray &bytes, quint64 version);

private:
    const QString m_path;
    CopyJournal &m_journal;
    QList<std::pair<quint64, QString>> m_unsettled; // ids added, by the version that added them
    quint64 m_listedUpTo = 0;
};
