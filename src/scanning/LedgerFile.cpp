#include "scanning/LedgerFile.h"

#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "scanning/CopyJournal.h"
#include "scanning/LedgerReader.h"
#include "scanning/LedgerWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>

LedgerFile::LedgerFile(QString path, CopyJournal &journal)
    : m_path(std::move(path)), m_journal(journal)
{
}

LedgerFile::Loaded LedgerFile::load(const std::function<QDateTime()> &now) const
{
    Loaded loaded;
    struct stat status;
    if (::lstat(QFile::encodeName(m_path).constData(), &status) != 0)
        return loaded;
    QString description;
    QList<LedgerEntry> kept;
    QFile file(m_path);
    if (file.open(QIODevice::ReadOnly)) {
        // Mapped rather than read: a large ledger loads in a fraction of the time when its bytes are not first copied
        // into fresh memory. Nothing truncates the file under us, since every save replaces it by a rename.
        const qint64 size = file.size();
        uchar *mapped = size > 0 ? file.map(0, size) : nullptr;
        const QByteArray data = mapped ? QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), size)
                                       : file.readAll();
        if (file.error() == QFileDevice::NoError) {
            LedgerReader::Salvage read = LedgerReader::salvage(data);
            if (read.damage.isEmpty()) {
                loaded.entries = LedgerEntries(read.whole);
                return loaded;
            }
            description = std::move(read.damage);
            kept = std::move(read.whole);
        } else {
            description = file.errorString();
        }
    } else {
        description = file.errorString();
    }
    file.close();

    // With nothing to keep the file is only moved aside, and the ledger starts anew at the first save. With entries
    // kept, it keeps its own name as well until the kept entries are saved in its place: a run killed before that
    // finds it damaged again and keeps the same entries, rather than finding no ledger at all.
    const QDateTime when = now();
    const Expected<QString> aside = kept.isEmpty() ? AtomicFile::setAside(m_path, u"corrupt", when)
                                                   : AtomicFile::keepAside(m_path, u"corrupt", when);
    loaded.entries = LedgerEntries(kept);
    const QFileInfo info(m_path);
    if (aside) {
        loaded.saveNow = !kept.isEmpty();
        loaded.damage = Damage{kept.size(), info.absoluteDir().filePath(*aside), false};
        loaded.error = QStringLiteral("Couldn’t read the ledger (") + description +
                       QStringLiteral("). The old file was kept as ") + *aside + u'.';
    } else {
        loaded.saveBlocked = true;
        loaded.damage = Damage{kept.size(), info.absoluteFilePath(), true};
        loaded.error = QStringLiteral("Couldn’t read the ledger, and couldn’t set it aside. Orvel won’t overwrite it.");
    }
    qCWarning(Log::app, "The ledger %s could not be read (%s). Copies kept, recorded before the damage: %lld. %s %s",
              qPrintable(m_path), qPrintable(description), qlonglong(kept.size()),
              aside ? "The damaged file was kept as" : "The damaged file could not be set aside:",
              qPrintable(aside ? loaded.damage->filePath : aside.error()));
    return loaded;
}

void LedgerFile::removeLeftovers() const
{
    for (const QString &name : AtomicFile::removeLeftoverTemporaries(m_path))
        qCInfo(Log::app, "Removed %s, left by a save of the ledger that never ended", qPrintable(name));
}

QByteArray LedgerFile::encode(const LedgerEntries &entries, quint64 version)
{
    // Entries added since the last pass are the end of the list unless something was removed meanwhile; the journal
    // only needs the ids of copies it still holds notes for, so an over-count does no harm.
    for (const LedgerEntry &entry : entries.last(qsizetype(version - m_listedUpTo)))
        m_unsettled.append({version, entry.id()});
    m_listedUpTo = version;
    return LedgerWriter::encode(entries.toList());
}

Expected<void> LedgerFile::write(const QByteArray &bytes, quint64 version)
{
    const QString folder = QFileInfo(m_path).absolutePath();
    Expected<void> written = QDir().mkpath(folder)
                                 ? AtomicFile::write(m_path, bytes)
                                 : Expected<void>(Failure{QStringLiteral("couldn’t create the folder ") + folder});
    if (!written)
        return written;
    // Before anyone learns that the save is done, so that a waiter finds the journal as small as it gets.
    QSet<QString> settled;
    for (const auto &[addedIn, id] : std::as_const(m_unsettled)) {
        if (addedIn <= version)
            settled.insert(id);
    }
    m_unsettled.removeIf([version](const auto &item) { return item.first <= version; });
    if (!settled.isEmpty())
        m_journal.settle(settled);
    return written;
}
