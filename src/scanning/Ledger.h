#pragma once

#include "scanning/LedgerEntry.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// Orvel's memory of every verified copy, kept in one JSON file that is rewritten whole, atomically, on every save.
// A main-thread object. An unreadable file is set aside, never overwritten; if it cannot be set aside the ledger
// stops writing for the rest of the run.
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

    // Loads the file at once. `clock` stands in for the current time (tests).
    explicit Ledger(const QString &filePath, Clock clock = {}, QObject *parent = nullptr);
    // Writes whatever is still unsaved: a deferred or failed write must not take verified copies with it.
    ~Ledger() override;

    const QList<LedgerEntry> &entries() const { return m_entries; }
    qsizetype count() const { return m_entries.size(); }
    // The last read or write failure as the user reads it; empty when there is none.
    QString lastError() const { return m_lastError; }
    QString filePath() const { return m_filePath; }
    std::optional<QDateTime> lastSaveAt() const { return m_lastSaveAt; }
    bool hasUnsavedChanges() const { return m_hasUnsavedChanges; }
    bool saveBlocked() const { return m_saveBlocked; }

    // Appends the entry and writes the file, unless `deferSave` is set and the last write was less than two
    // seconds ago (or lies in the future), in which case the ledger is only marked unsaved.
    void add(const LedgerEntry &entry, bool deferSave);
    // Writes the file if anything is unsaved.
    void flush();

    // Entries by source key; the entry recorded later wins.
    QHash<QString, LedgerEntry> entriesByKey() const;
    // Entries whose source key begins with the identity and "|".
    qsizetype entryCount(const QString &volumeIdentity) const;
    // Removes a card's entries and writes at once; returns how many went.
    qsizetype forget(const QString &volumeIdentity);
    // Removes every entry equal to `entry` in all fields.
    void forget(const LedgerEntry &entry);

Q_SIGNALS:
    void entriesChanged();
    void lastErrorChanged();

private:
    void load();
    void save();
    qsizetype remove(const std::function<bool(const LedgerEntry &)> &matches);
    void setLastError(const QString &text);
    QDateTime now() const;

    QList<LedgerEntry> m_entries;
    QString m_lastError;
    const QString m_filePath;
    const Clock m_clock;
    std::optional<QDateTime> m_lastSaveAt;
    bool m_hasUnsavedChanges = false;
    bool m_saveBlocked = false;
};
