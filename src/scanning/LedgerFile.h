#pragma once

#include "platform/Expected.h"
#include "scanning/LedgerEntries.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class CopyJournal;

// The ledger's file: read once as the ledger starts, then rewritten whole, atomically, by every save. An unreadable
// file is set aside, never overwritten. After each save the journal learns which copies are now safely recorded, so
// that its notes shrink as the ledger grows. Saving is one thread's work (the ledger's writer); loading comes first.
//
// A file whose disk failed a read, asked again, is set aside under its own tag ("unread"): every later start reads it
// again, and once it reads to its end, the copies it records that the ledger lacks come back, each once, and it goes.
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
        // The disk failed a read of it, asked again: what follows may be sound, and is read again at the next start.
        bool readFailed = false;
        friend bool operator==(const Damage &, const Damage &) = default;
    };

    // Files set aside by earlier starts whose disk failed a read, read to their end this time.
    struct TakenBack
    {
        qsizetype copies = 0; // recorded there and missing here, now the ledger's again
        QStringList files;    // where they were read from
        // Those of them damaged past what was taken back: the copies recorded after the damage are lost to reading,
        // and each is kept under this name (its tag "corrupt") once the ledger is saved.
        QStringList keptAsDamaged;
        friend bool operator==(const TakenBack &, const TakenBack &) = default;
    };

    struct Loaded
    {
        LedgerEntries entries;
        QString error;            // why the file could not be read, as the user reads it; empty when it was read
        bool saveBlocked = false; // it could not even be set aside: nothing may overwrite it
        bool saveNow = false;     // entries were kept from a damaged file: they belong on disk before anything else
        std::optional<Damage> damage;
        TakenBack takenBack;
    };

    LedgerFile(QString path, CopyJournal &journal);

    // Reads the file on the calling thread, a piece at a time; an unreadable one is set aside, named for the time
    // `now` gives, and the entries that stand whole before its damage are kept. Files set aside earlier because a
    // read failed are read again, and what they hold that the ledger lacks is taken back.
    Loaded load(const std::function<QDateTime()> &now);
    // A save killed in the middle (the process ended, the machine stopped) left its temporary beside the file; it
    // goes before the first save, on the saving thread.
    void removeLeftovers() const;
    // The bytes of `entries`, the ledger's state at `version`; the entries added since the last encoding are noted
    // for the journal.
    QByteArray encode(const LedgerEntries &entries, quint64 version);
    // Writes the bytes encoded for `version`; once they are on disk the journal lets go of the copies they record.
    Expected<void> write(const QByteArray &bytes, quint64 version);

private:
    // Takes back, into `entries`, what the files set aside after a failed read hold that it lacks.
    TakenBack takeBack(LedgerEntries &entries);
    // Once the first save is on disk, the files taken back are no longer needed.
    void settleTakenBack();

    const QString m_path;
    CopyJournal &m_journal;
    // Files taken back, to go once the ledger that holds their copies is saved: removed, or renamed to the second
    // (set aside as damaged) when a part of them read whole was no ledger.
    QList<std::pair<QString, QString>> m_takenBack;
    QList<std::pair<quint64, QString>> m_unsettled; // ids added, by the version that added them
    quint64 m_listedUpTo = 0;
};
