#include "scanning/Ledger.h"

#include "scanning/LedgerFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Moves `from` to `to` only if nothing is at `to`: a set-aside made earlier in the same second must survive.
bool moveWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the flag: an exclusive link, then the old name goes.
    if (::link(source.constData(), target.constData()) != 0)
        return false;
    return ::unlink(source.constData()) == 0;
}

bool exists(const QString &path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

} // namespace

QString Ledger::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Orvel/ledger.json");
}

Ledger::Ledger(const QString &filePath, Clock clock, QObject *parent)
    : QObject(parent), m_filePath(filePath), m_clock(std::move(clock))
{
    load();
}

Ledger::~Ledger()
{
    flush();
}

QDateTime Ledger::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

void Ledger::setLastError(const QString &text)
{
    if (text == m_lastError)
        return;
    m_lastError = text;
    Q_EMIT lastErrorChanged();
}

void Ledger::load()
{
    if (!exists(m_filePath))
        return;
    QString description;
    QFile file(m_filePath);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray data = file.readAll();
        if (file.error() == QFileDevice::NoError) {
            std::optional<QList<LedgerEntry>> decoded = LedgerFile::decode(data, &description);
            if (decoded) {
                m_entries = std::move(*decoded);
                Q_EMIT entriesChanged();
                return;
            }
        } else {
            description = file.errorString();
        }
    } else {
        description = file.errorString();
    }
    file.close();

    QString stamp = QString::fromLatin1(LedgerFile::dateText(now()));
    stamp.replace(u':', u'-');
    const QString asideName = QFileInfo(m_filePath).fileName() + QStringLiteral(".corrupt-") + stamp;
    const QString asidePath = QFileInfo(m_filePath).dir().filePath(asideName);
    if (moveWithoutReplacing(m_filePath, asidePath)) {
        setLastError(QStringLiteral("Couldn’t read the ledger (") + description +
                     QStringLiteral("). The old file was kept as ") + asideName + u'.');
    } else {
        m_saveBlocked = true;
        setLastError(QStringLiteral("Couldn’t read the ledger, and couldn’t set it aside. Orvel won’t overwrite it."));
    }
}

void Ledger::save()
{
    if (m_saveBlocked)
        return;
    const QFileInfo info(m_filePath);
    if (!QDir().mkpath(info.absolutePath())) {
        m_hasUnsavedChanges = true;
        setLastError(QStringLiteral("Couldn’t save the ledger: couldn’t create the folder ") + info.absolutePath());
        return;
    }
    // Written to a temporary file beside it and renamed over it, so the file is always one whole ledger.
    QSaveFile file(m_filePath);
    const QByteArray data = LedgerFile::encode(m_entries);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        const QString description = file.errorString();
        file.cancelWriting();
        // Still unsaved, so that the flush at the end of an offload tries once more.
        m_hasUnsavedChanges = true;
        setLastError(QStringLiteral("Couldn’t save the ledger: ") + description);
        return;
    }
    m_lastSaveAt = now();
    m_hasUnsavedChanges = false;
    setLastError(QString());
}

void Ledger::add(const LedgerEntry &entry, bool deferSave)
{
    m_entries.append(entry);
    Q_EMIT entriesChanged();
    // A last save dated in the future (the clock was set back) counts as recent.
    if (deferSave && m_lastSaveAt && m_lastSaveAt->msecsTo(now()) < saveThrottleMsecs) {
        m_hasUnsavedChanges = true;
        return;
    }
    save();
}

void Ledger::flush()
{
    if (m_hasUnsavedChanges)
        save();
}

QHash<QString, LedgerEntry> Ledger::entriesByKey() const
{
    QHash<QString, LedgerEntry> byKey;
    byKey.reserve(m_entries.size());
    for (const LedgerEntry &entry : m_entries)
        byKey.insert(entry.sourceKey, entry);
    return byKey;
}

qsizetype Ledger::entryCount(const QString &volumeIdentity) const
{
    const QString prefix = volumeIdentity + u'|';
    return std::count_if(m_entries.cbegin(), m_entries.cend(),
                         [&prefix](const LedgerEntry &entry) { return entry.sourceKey.startsWith(prefix); });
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
    const qsizetype removed = m_entries.removeIf(matches);
    if (removed == 0)
        return 0;
    Q_EMIT entriesChanged();
    save();
    return removed;
}
