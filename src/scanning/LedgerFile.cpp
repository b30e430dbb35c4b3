#include "scanning/LedgerFile.h"

#include "platform/AtomicFile.h"
#include "platform/Descriptor.h"
#include "platform/Log.h"
#include "scanning/CopyJournal.h"
#include "scanning/LedgerReader.h"
#include "scanning/LedgerWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Memory of its own for a file's bytes, taken in huge pages where the system has them: a fresh buffer of hundreds of
// megabytes (a ledger of a million copies) fills several times faster than in pages of 4 KiB, each of which the
// system first has to find and clear.
class Buffer
{
public:
    Buffer() = default;
    Buffer(const Buffer &) = delete;
    Buffer &operator=(const Buffer &) = delete;
    ~Buffer()
    {
        if (m_capacity > 0)
            ::munmap(m_data, size_t(m_capacity));
    }

    char *data() const { return static_cast<char *>(m_data); }
    qsizetype capacity() const { return m_capacity; }
    // Room for `capacity` bytes, those already held kept. Memory that cannot be had throws, as for any other
    // allocation: the entries read from the bytes would need more of it still.
    void reserve(qsizetype capacity)
    {
        void *grown = m_capacity > 0 ? ::mremap(m_data, size_t(m_capacity), size_t(capacity), MREMAP_MAYMOVE)
                                     : ::mmap(nullptr, size_t(capacity), PROT_READ | PROT_WRITE,
                                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (grown == MAP_FAILED)
            qBadAlloc();
        // Only a hint: without huge pages the buffer is as good, only slower to fill.
        (void)::madvise(grown, size_t(capacity), MADV_HUGEPAGE);
        m_data = grown;
        m_capacity = capacity;
    }

private:
    void *m_data = nullptr;
    qsizetype m_capacity = 0;
};

struct Bytes
{
    Buffer buffer;
    qsizetype size = 0; // the bytes that could be read, from the start
    bool opened = false;
    QString failure; // why the file could not be opened or read to its end, as the user reads it; empty when it was
};

QString systemReason(int code)
{
    char buffer[256];
    return QString::fromLocal8Bit(::strerror_r(code, buffer, sizeof buffer));
}

// Read, not mapped: a sector the disk cannot read fails a read, where in a mapping it kills the process that touches
// it (SIGBUS), at every start. The bytes before a failed read are kept, and what stands whole in them is the ledger's.
void readWhole(const QString &path, Bytes &read)
{
    const Descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) {
        read.failure = systemReason(errno);
        return;
    }
    read.opened = true;
    struct stat status;
    const qsizetype expected = ::fstat(file.get(), &status) == 0 ? qsizetype(status.st_size) : 0;
    // A byte more than the file holds, so that the read that finds its end needs no room of its own.
    read.buffer.reserve(std::max<qsizetype>(expected, 0) + 1);
    for (;;) {
        if (read.size == read.buffer.capacity())
            read.buffer.reserve(read.size * 2); // it grew since
        const ssize_t n =
            ::read(file.get(), read.buffer.data() + read.size, size_t(read.buffer.capacity() - read.size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            read.failure = QStringLiteral("it couldn’t be read past byte ") + QString::number(read.size)
                + QStringLiteral(": ") + systemReason(errno);
            return;
        }
        if (n == 0)
            return;
        read.size += n;
    }
}

} // namespace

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
    Bytes read;
    readWhole(m_path, read);
    if (!read.opened) {
        description = read.failure;
    } else {
        LedgerReader::Salvage salvaged =
            LedgerReader::salvage(QByteArray::fromRawData(read.buffer.data(), read.size));
        if (read.failure.isEmpty() && salvaged.damage.isEmpty()) {
            loaded.entries = LedgerEntries(salvaged.whole);
            return loaded;
        }
        // Whatever the bytes before a failed read say, the rest of the file is unknown: the failure is the damage.
        description = read.failure.isEmpty() ? std::move(salvaged.damage) : read.failure;
        kept = std::move(salvaged.whole);
    }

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
        loaded.damage = Damage{kept.size(), info.absoluteDir().filePath(*aside), false, description};
        loaded.error = QStringLiteral("Couldn’t read the ledger (") + description +
                       QStringLiteral("). The old file was kept as ") + *aside + u'.';
    } else {
        loaded.saveBlocked = true;
        loaded.damage = Damage{kept.size(), info.absoluteFilePath(), true, description};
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
