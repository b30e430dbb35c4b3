#include "scanning/LedgerFile.h"

#include "platform/AtomicFile.h"
#include "platform/Descriptor.h"
#include "platform/Log.h"
#include "platform/PatientFileReader.h"
#include "scanning/CopyJournal.h"
#include "scanning/LedgerReader.h"
#include "scanning/LedgerWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Set aside because its contents are no whole ledger: read again, it says the same.
constexpr QStringView damagedTag = u"corrupt";
// Set aside because the disk failed a read of it: read again at every start until it reads to its end.
constexpr QStringView unreadTag = u"unread";

QString systemReason(int code)
{
    char buffer[256];
    return QString::fromLocal8Bit(::strerror_r(code, buffer, sizeof buffer));
}

// What reading a file gave; its entries that stand whole before any damage went to the reader's keeper.
struct FileRead
{
    bool opened = false;
    bool openFailedOnTheDisk = false; // the open itself failed to read the disk
    QString damage;      // why the bytes read are no whole ledger; empty when they are
    QString readFailure; // why the file could not be opened or read to its end; empty when it was
};

// Read, not mapped: a sector the disk cannot read fails a read, where in a mapping it kills the process that touches
// it (SIGBUS), at every start. Read a piece at a time and parsed as it comes, so that the file's bytes never stand in
// memory beside the entries built from them; a read that fails is asked again before it counts.
FileRead readFile(const QString &path, const LedgerReader::Keep &keep)
{
    FileRead read;
    // The open reads the disk too (the file's first block, its folder): one that fails is asked again as a read is,
    // and one that still fails is a failed read, not damage found in the file's bytes.
    constexpr int openTries = 3;
    Descriptor file;
    for (int tried = 0; tried < openTries && !file.valid(); ++tried) {
        file.reset(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
        if (!file.valid() && errno != EIO && errno != EINTR)
            break;
    }
    if (!file.valid()) {
        read.openFailedOnTheDisk = errno == EIO;
        read.readFailure = systemReason(errno);
        return read;
    }
    read.opened = true;
    (void)::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    PatientFileReader reader(file.get());
    // The disk is kept busy ahead of the reader, so that a file not yet cached (the first start after a reboot) comes
    // in while the entries are built from what came, as it did through a mapping.
    constexpr qint64 ahead = 8 * 1024 * 1024;
    qint64 askedUpTo = 0;
    const auto source = [&](char *into, qsizetype size) {
        if (reader.offset() + ahead / 2 >= askedUpTo) {
            (void)::posix_fadvise(file.get(), askedUpTo, ahead, POSIX_FADV_WILLNEED);
            askedUpTo += ahead;
        }
        return reader.read(into, size);
    };
    read.damage = LedgerReader::read(source, keep);
    read.readFailure = reader.failure();
    if (reader.askedAgain() > 0) {
        qCWarning(Log::app, "The disk failed %d reads of %s, asked again; %s", reader.askedAgain(), qPrintable(path),
                  reader.failed() ? qPrintable(read.readFailure) : "each was read the next time");
    }
    return read;
}

} // namespace

LedgerFile::LedgerFile(QString path, CopyJournal &journal)
    : m_path(std::move(path)), m_journal(journal)
{
}

LedgerFile::Loaded LedgerFile::load(const std::function<QDateTime()> &now)
{
    Loaded loaded;
    struct stat status;
    const bool present = ::lstat(QFile::encodeName(m_path).constData(), &status) == 0;
    FileRead read;
    if (present)
        read = readFile(m_path, [&loaded](LedgerEntry &&entry) { loaded.entries.append(std::move(entry)); });
    const qsizetype kept = loaded.entries.size();
    loaded.takenBack = takeBack(loaded.entries);
    // The files taken back go once a save holds what they brought.
    loaded.saveNow = !m_takenBack.isEmpty();
    if (!present || (read.readFailure.isEmpty() && read.damage.isEmpty()))
        return loaded;

    // Whatever the bytes before a failed read say, the rest of the file is unknown: the failure is the damage.
    const bool readFailed = (read.opened || read.openFailedOnTheDisk) && !read.readFailure.isEmpty();
    const QString description = read.readFailure.isEmpty() ? read.damage : read.readFailure;
    // With nothing to keep the file is only moved aside, and the ledger starts anew at the first save. With entries
    // kept, it keeps its own name as well until the kept entries are saved in its place: a run killed before that
    // finds it damaged again and keeps the same entries, rather than finding no ledger at all.
    const QDateTime when = now();
    const QStringView tag = readFailed ? unreadTag : damagedTag;
    const Expected<QString> aside =
        kept == 0 ? AtomicFile::setAside(m_path, tag, when) : AtomicFile::keepAside(m_path, tag, when);
    const QFileInfo info(m_path);
    if (aside) {
        loaded.saveNow = loaded.saveNow || kept > 0;
        loaded.damage = Damage{kept, info.absoluteDir().filePath(*aside), false, description, readFailed};
        loaded.error = QStringLiteral("Couldn’t read the ledger (") + description +
                       QStringLiteral("). The old file was kept as ") + *aside + u'.';
    } else {
        loaded.saveBlocked = true;
        loaded.damage = Damage{kept, info.absoluteFilePath(), true, description, readFailed};
        loaded.error = QStringLiteral("Couldn’t read the ledger, and couldn’t set it aside. Orvel won’t overwrite it.");
    }
    qCWarning(Log::app, "The ledger %s could not be read (%s). Copies kept, recorded before the damage: %lld. %s %s",
              qPrintable(m_path), qPrintable(description), qlonglong(kept),
              aside ? "The damaged file was kept as" : "The damaged file could not be set aside:",
              qPrintable(aside ? loaded.damage->filePath : aside.error()));
    return loaded;
}

LedgerFile::TakenBack LedgerFile::takeBack(LedgerEntries &entries)
{
    TakenBack taken;
    const QFileInfo info(m_path);
    const QDir folder = info.absoluteDir();
    const QStringList names = folder.entryList({info.fileName() + u'.' + unreadTag + QStringLiteral("-*")},
                                               QDir::Files | QDir::Hidden, QDir::Name);
    if (names.isEmpty())
        return taken;
    // Counted, not only noted: a file copied twice to the same path has two entries, and each comes back once.
    QHash<QString, qsizetype> held;
    QList<LedgerEntry> all;
    bool listed = false;
    for (const QString &name : names) {
        const QString path = folder.filePath(name);
        QList<LedgerEntry> recorded;
        const FileRead read = readFile(path, [&recorded](LedgerEntry &&entry) { recorded.append(std::move(entry)); });
        if (!read.readFailure.isEmpty()) {
            qCWarning(Log::app, "%s, set aside when its disk failed a read, still couldn’t be read (%s); it is read "
                                "again at the next start", qPrintable(path), qPrintable(read.readFailure));
            continue;
        }
        if (!listed) {
            all = entries.toList();
            for (const LedgerEntry &entry : std::as_const(all))
                ++held[entry.id()];
            listed = true;
        }
        QSet<QString> ids;
        QList<LedgerEntry> missing;
        QHash<QString, qsizetype> unmatched = held;
        for (LedgerEntry &entry : recorded) {
            const QString id = entry.id();
            ids.insert(id);
            if (qsizetype &count = unmatched[id]; count > 0) {
                --count;
                continue;
            }
            ++held[id];
            missing.append(std::move(entry));
        }
        // In the order they were recorded: after the last copy the file shares with the ledger, before those
        // recorded since it was set aside, so that a later entry's claim on a place stays the later one.
        qsizetype at = 0;
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (ids.contains(all.at(i).id()))
                at = i + 1;
        }
        all = all.first(at) + missing + all.sliced(at);
        taken.copies += missing.size();
        taken.files.append(path);
        QString damagedPath;
        if (!read.damage.isEmpty()) {
            // What followed its damage is lost to reading, not to the disk: it is no longer read at every start.
            const QString unread = u'.' + unreadTag + u'-';
            QString renamed = name;
            renamed.replace(renamed.lastIndexOf(unread), unread.size(), u'.' + damagedTag + u'-');
            damagedPath = folder.filePath(renamed);
            taken.keptAsDamaged.append(damagedPath);
        }
        m_takenBack.append({path, damagedPath});
        qCInfo(Log::app, "Read %s to its end: took back %lld recorded copies the ledger lacked%s", qPrintable(path),
               qlonglong(missing.size()), read.damage.isEmpty() ? "" : qPrintable(QStringLiteral(", before ") + read.damage));
    }
    if (taken.copies > 0)
        entries = LedgerEntries(all);
    return taken;
}

void LedgerFile::settleTakenBack()
{
    for (const auto &[path, damagedPath] : std::as_const(m_takenBack)) {
        if (damagedPath.isEmpty()) {
            if (!QFile::remove(path))
                qCWarning(Log::app, "Couldn’t remove %s, whose copies the ledger now holds", qPrintable(path));
            continue;
        }
        const Expected<void> moved = AtomicFile::moveWithoutReplacing(path, damagedPath);
        if (!moved)
            qCWarning(Log::app, "%s", qPrintable(moved.error()));
    }
    m_takenBack.clear();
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
    if (!m_takenBack.isEmpty())
        settleTakenBack();
    return written;
}
