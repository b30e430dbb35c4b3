#include "scanning/Ledger.h"

#include "scanning/LeftoverCopies.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStandardPaths>
#include <QThread>

namespace {

QString journalPathFor(const QString &ledgerPath)
{
    const QFileInfo info(ledgerPath);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".journal"));
}

} // namespace

QString Ledger::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Orvel/ledger.json");
}

Ledger::Ledger(const QString &filePath, Clock clock, QObject *parent)
    : QObject(parent),
      m_filePath(filePath),
      m_clock(std::move(clock)),
      m_journal(std::make_unique<CopyJournal>(journalPathFor(filePath))),
      m_file(filePath, *m_journal)
{
    LedgerFile::Loaded loaded = m_file.load([this] { return now(); });
    m_entries = std::move(loaded.entries);
    m_lastError = loaded.error;
    m_saveBlocked = loaded.saveBlocked;
    m_damage = std::move(loaded.damage);
    m_takenBack = std::move(loaded.takenBack);
    // Nobody can have listened yet: what load found is the starting state, not a change.
    m_publishedError = m_lastError;
    if (loaded.saveNow) {
        // What was kept of a damaged file replaces it at once, on the writer's thread: until then the file keeps its
        // own name, and a run killed first keeps the same entries again. So do copies taken back from a file set
        // aside earlier, which goes only once they are saved here.
        ++m_version;
        std::unique_lock lock(m_mutex);
        requestSaveLocked(lock);
    }
    m_writer = std::thread([this] { writerLoop(); });
}

Ledger::~Ledger()
{
    if (!waitForSaved())
        qWarning("The ledger’s last changes could not be saved: %s", qPrintable(lastError()));
    {
        const std::lock_guard lock(m_mutex);
        m_writerStopping = true;
    }
    m_changed.notify_all();
    m_writer.join();
}

QDateTime Ledger::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

// Runs on the ledger's own thread: takes the newest state and has the file encode and write it while callers go on.
void Ledger::writerLoop()
{
    m_file.removeLeftovers();
    std::unique_lock lock(m_mutex);
    for (;;) {
        // A flag rather than a stop token: libstdc++ 12's stop tokens race with themselves under ThreadSanitizer.
        const auto hasWork = [this] {
            return m_requestedVersion > m_savedVersion && m_requestedVersion != m_failedVersion;
        };
        m_changed.wait(lock, [&] { return m_writerStopping || hasWork(); });
        if (!hasWork())
            return;
        LedgerEntries snapshot = m_entries;
        const quint64 version = m_version;
        const std::optional<QDateTime> requestedAt = m_throttleFrom;
        lock.unlock();

        QByteArray bytes = m_file.encode(snapshot, version);
        // Let go under the lock, as readEntries() does, so that the next add's writes to the tail come after these
        // reads.
        lock.lock();
        snapshot = {};
        lock.unlock();
        const Expected<void> written = m_file.write(bytes, version);
        bytes = {};

        lock.lock();
        if (written) {
            m_savedVersion = std::max(m_savedVersion, version);
            m_lastSaveAt = requestedAt;
            setLastErrorLocked(QString());
        } else {
            m_failedVersion = version;
            // A later deferred add must try again rather than wait out the throttle behind a failure.
            m_throttleFrom.reset();
            setLastErrorLocked(QStringLiteral("Couldn’t save the ledger: ") + written.error());
        }
        m_changed.notify_all();
    }
}

void Ledger::requestSaveLocked(std::unique_lock<std::mutex> &)
{
    if (m_saveBlocked)
        return;
    m_throttleFrom = now();
    m_requestedVersion = m_version;
    m_failedVersion = 0;
    m_changed.notify_all();
}

void Ledger::setLastErrorLocked(const QString &text)
{
    if (text == m_lastError)
        return;
    m_lastError = text;
    if (!m_errorAnnouncePending) {
        m_errorAnnouncePending = true;
        QMetaObject::invokeMethod(this, &Ledger::publish, Qt::QueuedConnection);
    }
}

// Tells watchers on the ledger's own thread; from any other thread the news is posted there once.
void Ledger::announce(bool entries)
{
    if (QThread::currentThread() == thread()) {
        if (entries)
            Q_EMIT entriesChanged();
        publish();
        return;
    }
    std::unique_lock lock(m_mutex);
    const bool posted = m_entriesAnnouncePending || m_errorAnnouncePending;
    m_entriesAnnouncePending = m_entriesAnnouncePending || entries;
    lock.unlock();
    if (!posted)
        QMetaObject::invokeMethod(this, &Ledger::publish, Qt::QueuedConnection);
}

void Ledger::publish()
{
    std::unique_lock lock(m_mutex);
    const bool entries = std::exchange(m_entriesAnnouncePending, false);
    m_errorAnnouncePending = false;
    const bool error = m_publishedError != m_lastError;
    m_publishedError = m_lastError;
    lock.unlock();
    if (entries)
        Q_EMIT entriesChanged();
    if (error)
        Q_EMIT lastErrorChanged();
}

// A copy shares the tail's storage with the ledger. The next add appends to that storage in place, moving what it
// holds, as soon as Qt's count says nobody else holds it; Qt reads that count without ordering, so only the lock
// orders a reader's last look at the tail before those writes. Hence every copy taken here goes under the lock.
template<typename Read>
auto Ledger::readEntries(Read read) const
{
    std::unique_lock lock(m_mutex);
    LedgerEntries copy = m_entries;
    lock.unlock();
    auto result = read(std::as_const(copy));
    lock.lock();
    copy = {};
    return result;
}

QList<LedgerEntry> Ledger::entries() const
{
    std::unique_lock lock(m_mutex);
    if (m_listed && m_listed->first == m_version)
        return m_listed->second;
    // Declared after the lock, so the copy goes while the lock is held again (see readEntries).
    const LedgerEntries copy = m_entries;
    const quint64 version = m_version;
    lock.unlock();
    QList<LedgerEntry> all = copy.toList();
    lock.lock();
    if (version == m_version)
        m_listed.emplace(version, all);
    return all;
}

qsizetype Ledger::count() const
{
    const std::lock_guard lock(m_mutex);
    return m_entries.size();
}

QList<LedgerEntry> Ledger::newest(qsizetype count) const
{
    return readEntries([count](const LedgerEntries &all) { return all.last(count); });
}

QString Ledger::lastError() const
{
    const std::lock_guard lock(m_mutex);
    return m_lastError;
}

std::optional<QDateTime> Ledger::lastSaveAt() const
{
    const std::lock_guard lock(m_mutex);
    return m_lastSaveAt;
}

bool Ledger::hasUnsavedChanges() const
{
    const std::lock_guard lock(m_mutex);
    return m_version > m_savedVersion;
}

bool Ledger::saveBlocked() const
{
    const std::lock_guard lock(m_mutex);
    return m_saveBlocked;
}

void Ledger::add(const LedgerEntry &entry, bool deferSave)
{
    std::unique_lock lock(m_mutex);
    m_entries.append(entry);
    ++m_version;
    // A last save dated in the future (the clock was set back) counts as recent.
    const bool deferred = deferSave && m_throttleFrom && m_throttleFrom->msecsTo(now()) < saveThrottleMsecs;
    if (!deferred)
        requestSaveLocked(lock);
    lock.unlock();
    announce(true);
}

void Ledger::flush()
{
    std::unique_lock lock(m_mutex);
    if (m_version > m_savedVersion)
        requestSaveLocked(lock);
}

bool Ledger::waitForSaved(QDeadlineTimer deadline)
{
    std::unique_lock lock(m_mutex);
    const quint64 target = m_version;
    if (target > m_savedVersion)
        requestSaveLocked(lock);
    const auto done = [this, target] {
        return m_saveBlocked || m_savedVersion >= target || m_failedVersion >= target;
    };
    if (deadline.isForever())
        m_changed.wait(lock, done);
    else
        m_changed.wait_until(lock, deadline.deadline<std::chrono::steady_clock>(), done);
    const bool saved = m_savedVersion >= target;
    lock.unlock();
    if (QThread::currentThread() == thread())
        publish();
    return saved;
}

QHash<QString, LedgerEntry> Ledger::entriesByKey() const
{
    return newestByKey(QString());
}

QHash<QString, LedgerEntry> Ledger::entriesByKey(const QString &volumeIdentity) const
{
    return newestByKey(volumeIdentity + u'|');
}

QHash<QString, LedgerEntry> Ledger::newestByKey(const QString &keyPrefix) const
{
    return readEntries([&keyPrefix](const LedgerEntries &all) {
        QHash<QString, LedgerEntry> byKey;
        if (keyPrefix.isEmpty())
            byKey.reserve(all.size());
        all.forEach([&](const LedgerEntry &entry) {
            if (entry.sourceKey.startsWith(keyPrefix))
                byKey.insert(entry.sourceKey, entry);
        });
        markPlacesTakenLater(byKey, [&all](const auto &visit) { all.forEach(visit); });
        return byKey;
    });
}

qsizetype Ledger::notePlaces(const CopyPlaces &places)
{
    // Looked for off the lock; noted under it, into whatever the ledger holds by then.
    QList<LedgerEntry> placed;
    for (const LedgerEntry &entry : entries()) {
        LedgerEntry noted = entry;
        if (notePlace(noted, places))
            placed.append(noted);
    }
    return notePlaces(placed);
}

qsizetype Ledger::notePlaces(const QList<LedgerEntry> &placed)
{
    // Each place is kept by the order its entry was recorded in, which the entry keeps while it is in the ledger: the
    // places of a whole ledger found at once cost two texts each, not a copy of every entry.
    struct Found
    {
        QString destinationPath;
        CopyPlaces::Place place;
    };
    QHash<quint64, Found> found;
    for (const LedgerEntry &entry : placed)
        if (entry.recordedOrder != 0 && entry.hasPlace() && !onItsCard(entry))
            found.insert(entry.recordedOrder, Found{entry.destinationPath,
                                                    {entry.copyFileSystem, entry.copyPathInFileSystem}});
    if (found.isEmpty())
        return 0;
    return change([&found](LedgerEntry &entry) {
        const auto noted = found.constFind(entry.recordedOrder);
        if (noted == found.constEnd() || entry.hasPlace() || entry.destinationPath != noted->destinationPath)
            return false;
        entry.copyFileSystem = noted->place.fileSystem;
        entry.copyPathInFileSystem = noted->place.path;
        return true;
    });
}

qsizetype Ledger::markFoundWanting(const QList<LedgerEntry> &copies)
{
    QHash<QString, LedgerEntry::Wanting> why;
    for (const LedgerEntry &copy : copies)
        why.insert(copy.id(), copy.wantingBecause);
    if (why.isEmpty())
        return 0;
    return change([&why](LedgerEntry &entry) {
        const auto found = why.constFind(entry.id());
        if (entry.copyFoundWanting || found == why.constEnd())
            return false;
        entry.copyFoundWanting = true;
        entry.wantingBecause = *found;
        return true;
    });
}

qsizetype Ledger::change(const std::function<bool(LedgerEntry &)> &changeEntry)
{
    std::unique_lock lock(m_mutex);
    const qsizetype changed = m_entries.update(changeEntry);
    if (changed == 0)
        return 0;
    ++m_version;
    requestSaveLocked(lock);
    lock.unlock();
    announce(true);
    return changed;
}

qsizetype Ledger::entryCount(const QString &volumeIdentity) const
{
    const QString prefix = volumeIdentity + u'|';
    return readEntries([&prefix](const LedgerEntries &all) {
        qsizetype count = 0;
        all.forEach([&](const LedgerEntry &entry) { count += entry.sourceKey.startsWith(prefix) ? 1 : 0; });
        return count;
    });
}

qsizetype Ledger::fileCount(const QString &volumeIdentity) const
{
    const QString prefix = volumeIdentity + u'|';
    return readEntries([&prefix](const LedgerEntries &all) {
        QSet<QString> files;
        all.forEach([&](const LedgerEntry &entry) {
            if (entry.sourceKey.startsWith(prefix))
                files.insert(entry.sourceKey);
        });
        return files.size();
    });
}

qsizetype Ledger::forget(const QString &volumeIdentity)
{
    const QString prefix = volumeIdentity + u'|';
    return remove([&prefix](const LedgerEntry &entry) { return entry.sourceKey.startsWith(prefix); });
}

void Ledger::forget(const LedgerEntry &entry)
{
    remove([&entry](const LedgerEntry &candidate) { return candidate == entry; });
}

qsizetype Ledger::remove(const std::function<bool(const LedgerEntry &)> &matches)
{
    std::unique_lock lock(m_mutex);
    const qsizetype removed = m_entries.removeIf(matches);
    if (removed == 0)
        return 0;
    ++m_version;
    requestSaveLocked(lock);
    lock.unlock();
    announce(true);
    return removed;
}

CopyJournal::Recovery Ledger::recoverInterruptedCopies()
{
    const std::lock_guard recovering(m_recovering);
    const QList<CopyJournal::Leftover> leftovers = m_journal->leftovers();
    if (leftovers.isEmpty())
        return {};
    QSet<QString> recorded;
    for (const LedgerEntry &entry : entries())
        recorded.insert(entry.id());
    CopyJournal::Recovery recovery =
        LeftoverCopies::putRight(leftovers, std::move(recorded), [this](const LedgerEntry &entry) { add(entry, true); });
    // The notes may go only once the ledger holds what they stood for.
    if (waitForSaved())
        m_journal->dropLeftovers();
    else
        recovery.failures.append(lastError());
    return recovery;
}
