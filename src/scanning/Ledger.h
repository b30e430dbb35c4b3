#pragma once

#include "scanning/CopyJournal.h"
#include "scanning/CopyPlaces.h"
#include "scanning/LedgerEntries.h"
#include "scanning/LedgerEntry.h"
#include "scanning/LedgerFile.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// Orvel's memory of every verified copy, kept in one JSON file that is rewritten whole, atomically, on every save.
// An unreadable file is set aside, never overwritten; if it cannot be set aside the ledger stops writing for the rest
// of the run.
//
// Safe to use from any thread: an offload hands its records straight to the ledger from the copying thread, so no
// record depends on the main event loop still running. Saves are encoded and written in order by a writer thread of
// the ledger's own; callers never wait for the disk unless they ask to (waitForSaved). The signals are emitted on
// the thread the ledger lives in.
class Ledger : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)
    Q_PROPERTY(qsizetype count READ count NOTIFY entriesChanged)

public:
    using Clock = std::function<QDateTime()>;

    // A write less than this long after the last one is deferred when the caller allows it.
    static constexpr qint64 saveThrottleMsecs = 2000;

    // "~/.local/share/Orvel/ledger.json".
    static QString defaultFilePath();

    // Loads the file at once, on the calling thread. `clock` stands in for the current time (tests).
    explicit Ledger(const QString &filePath, Clock clock = {}, QObject *parent = nullptr);
    // Writes whatever is still unsaved and waits for it: a deferred or failed write must not take verified copies
    // with it.
    ~Ledger() override;

    // A copy of every entry in order. Built on the caller's thread once per change, never under the ledger's lock.
    QList<LedgerEntry> entries() const;
    qsizetype count() const;
    // The last `count` entries recorded, in order; costs no more for a ledger of a hundred thousand.
    QList<LedgerEntry> newest(qsizetype count) const;
    // The last read or write failure as the user reads it; empty when there is none.
    QString lastError() const;
    QString filePath() const { return m_filePath; }
    // When the last save that succeeded was asked for.
    std::optional<QDateTime> lastSaveAt() const;
    // Something added or removed is not on disk yet (its save may be under way).
    bool hasUnsavedChanges() const;
    bool saveBlocked() const;
    // What was kept of a file that was no whole ledger as this ledger started, where that file is now, and why; none
    // when the file was read whole or was absent. Fixed for the run, unlike lastError, which the next save clears.
    const std::optional<LedgerFile::Damage> &damage() const { return m_damage; }
    // What files set aside by earlier starts, when the disk failed a read, gave back as this ledger started.
    const LedgerFile::TakenBack &takenBack() const { return m_takenBack; }

    // Appends the entry and has the file written, unless `deferSave` is set and the last write was asked for less
    // than two seconds ago (or lies in the future), in which case the ledger is only marked unsaved.
    void add(const LedgerEntry &entry, bool deferSave);
    // Has the file written if anything is unsaved; returns at once.
    void flush();
    // Flushes, then waits until everything changed before the call is on disk, or its write failed, or the deadline
    // passed. True when it is on disk. For the quit, which waits on the main thread only up to its budget's deadline,
    // and for tests; nothing else waits for it on the main thread.
    [[nodiscard]] bool waitForSaved(QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));

    // Entries by source key; the entry recorded later wins. Each is marked when a later entry records its place for
    // another file (see markPlacesTakenLater).
    QHash<QString, LedgerEntry> entriesByKey() const;
    // The same for one card's entries (their source keys begin with the identity and "|"), marked against every
    // entry: what judging that card needs, at the card's size rather than the ledger's.
    QHash<QString, LedgerEntry> entriesByKey(const QString &volumeIdentity) const;
    // Gives the entries that know no place yet, and whose copy is found at their path, the place of that copy
    // (see notePlace), and has the file written when any did. Touches the disk: off the main thread.
    qsizetype notePlaces(const CopyPlaces &places);
    // Gives the entries these were taken from (the ledger's own, by the order they were recorded in), while they
    // still know no place, the places these carry; has the file written when any changed.
    qsizetype notePlaces(const QList<LedgerEntry> &placed);
    // Marks the entries recorded for these copies (the same source key and destination path) as found wanting by the
    // last check before an erase (see LedgerEntry::copyFoundWanting), each for the reason its copy carries, and has
    // the file written when any changed.
    qsizetype markFoundWanting(const QList<LedgerEntry> &copies);
    // Entries whose source key begins with the identity and "|".
    qsizetype entryCount(const QString &volumeIdentity) const;
    // The card's files that have entries: a file copied twice has two entries and counts once.
    qsizetype fileCount(const QString &volumeIdentity) const;
    // Removes a card's entries and has the file written; returns how many went.
    qsizetype forget(const QString &volumeIdentity);
    // Removes every entry equal to `entry` in all fields.
    void forget(const LedgerEntry &entry);

    // The copies under way, noted beside the ledger ("<ledger name>.journal").
    CopyJournal &journal() { return *m_journal; }
    // Finishes or cleans up what an earlier run that was killed left behind (see CopyJournal; the files are put right
    // by LeftoverCopies). Reads files back, so it belongs off the main thread; run it before anything is classified
    // against the ledger. Callers take turns: one that comes while another recovers waits for it, and finds the
    // copies it recorded already here, so each interrupted copy is recorded once however often or from however many
    // threads this is called.
    CopyJournal::Recovery recoverInterruptedCopies();

Q_SIGNALS:
    void entriesChanged();
    void lastErrorChanged();

private:
    // The newest entry of each source key that begins with `keyPrefix` (every key when it is empty), marked.
    QHash<QString, LedgerEntry> newestByKey(const QString &keyPrefix) const;
    // Hands a copy of the entries to `read` off the lock, and lets go of the copy under the lock again.
    template<typename Read>
    auto readEntries(Read read) const;
    void writerLoop();
    void requestSaveLocked(std::unique_lock<std::mutex> &lock);
    qsizetype remove(const std::function<bool(const LedgerEntry &)> &matches);
    // Gives each entry that `changeEntry` changes (returning true) its new value and has the file written; returns how
    // many changed.
    qsizetype change(const std::function<bool(LedgerEntry &)> &changeEntry);
    void setLastErrorLocked(const QString &text);
    void announce(bool entries);
    void publish();
    QDateTime now() const;

    const QString m_filePath;
    const Clock m_clock;
    std::unique_ptr<CopyJournal> m_journal;
    LedgerFile m_file; // touched by the writer thread alone once loaded
    std::optional<LedgerFile::Damage> m_damage; // set as the file is loaded, before the writer starts; never after
    LedgerFile::TakenBack m_takenBack;          // the same

    std::mutex m_recovering; // one recovery at a time; never taken under m_mutex
    mutable std::mutex m_mutex;
    // The "any" kind relocks m_mutex in our own code, where ThreadSanitizer sees it; std::condition_variable relocks
    // inside the C++ library, which the test build leaves unwatched.
    std::condition_variable_any m_changed;
    LedgerEntries m_entries;
    mutable std::optional<std::pair<quint64, QList<LedgerEntry>>> m_listed; // entries() of one version
    quint64 m_version = 0;          // bumped by every change of m_entries
    quint64 m_savedVersion = 0;     // the version on disk
    quint64 m_requestedVersion = 0; // the version the writer is asked to reach
    quint64 m_failedVersion = 0;    // the last version whose write failed; not tried again until asked anew
    std::optional<QDateTime> m_throttleFrom;
    std::optional<QDateTime> m_lastSaveAt;
    bool m_saveBlocked = false;
    QString m_lastError;
    // What the signals last told, so that posted and direct announcements never repeat themselves.
    QString m_publishedError;
    bool m_entriesAnnouncePending = false;
    bool m_errorAnnouncePending = false;

    std::atomic_bool m_writerStopping = false; // set under m_mutex; atomic so the writer may also look without it
    std::thread m_writer; // last: started once everything above exists, stopped first
};
