/*
 * Keeps an append-only file of JSON lines that tells a later run which copies were under way. A
 * copy gets a ticket when its partial file starts, a second, flushed note with its ledger entry
 * before it takes its final name, and is closed by abandoned() or settle(). Notes of earlier runs
 * are read once at construction and stay in the file until dropLeftovers(). One mutex guards the
 * open notes, the leftovers and the descriptor; methods ending in Locked expect the caller to hold
 * it.
 */
#include "scanning/CopyJournal.h"

#include "platform/AtomicFile.h"
#include "scanning/LedgerReader.h"
#include "scanning/LedgerWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

QString reason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

Failure journalFailure(const QString &why)
{
    return Failure{QStringLiteral("Couldn’t note the copy in Orvel’s journal: ") + why + u'.'};
}

// The writer encodes a list, so one byte is cut from each end: "[{...}]" becomes "{...}". This
// needs brackets with nothing outside them, and no line break within, because the journal is read
// line by line.
QByteArray entryJson(const LedgerEntry &entry)
{
    const QByteArray list = LedgerWriter::encode({entry});
    return list.mid(1, list.size() - 2);
}

// Wraps the object in a list again so the ledger's own reader decodes it; anything but exactly one
// entry counts as no entry.
std::optional<LedgerEntry> entryFrom(const QJsonObject &object)
{
    const QByteArray list = '[' + QJsonDocument(object).toJson(QJsonDocument::Compact) + ']';
    const auto entries = LedgerReader::decode(list);
    if (!entries || entries->size() != 1)
        return std::nullopt;
    return entries->first();
}

} // namespace

// Tickets are numbered per journal object, so the random run id keeps them apart from equal
// numbers left by earlier runs.
CopyJournal::CopyJournal(QString filePath)
    : m_filePath(std::move(filePath)), m_run(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    readEarlierRuns();
}

CopyJournal::~CopyJournal()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void CopyJournal::readEarlierRuns()
{
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    struct Noted
    {
        QByteArray line;
        Leftover leftover;
    };
    QList<std::pair<QString, Noted>> order; // by run and ticket, in the order first noted
    QHash<QString, qsizetype> at;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        const QString run = object.value(QLatin1String("run")).toString();
        const qint64 ticket = object.value(QLatin1String("ticket")).toInteger(-1);
        if (run.isEmpty() || ticket < 0)
            continue; // empty, or cut short by a crash
        const QString key = run + u'/' + QString::number(ticket);
        if (object.value(QLatin1String("abandoned")).toBool()) {
            // The key is blanked in place, not removed, because `at` holds positions in `order`
            // that a removal would shift.
            if (const auto found = at.constFind(key); found != at.constEnd())
                order[*found].first.clear();
            continue;
        }
        Noted noted{line, {object.value(QLatin1String("partial")).toString(), std::nullopt}};
        // An entry that cannot be decoded leaves the intent empty, but the partial path is still
        // kept as a leftover.
        if (object.contains(QLatin1String("entry")))
            noted.leftover.intent = entryFrom(object.value(QLatin1String("entry")).toObject());
        // The last note for a ticket wins but keeps the first one's position: r/0 started, r/1
        // started, r/0 with entry gives r/0 with its entry, then r/1.
        if (const auto found = at.constFind(key); found != at.constEnd()) {
            order[*found] = {key, noted};
        } else {
            at.insert(key, order.size());
            order.append({key, noted});
        }
    }
    for (const auto &[key, noted] : order) {
        if (key.isEmpty() || noted.leftover.partialPath.isEmpty())
            continue;
        // The raw line is kept beside the decoded leftover so that a rewrite can put it back
        // unchanged, under its own run id.
        m_earlierLines.append(noted.line);
        m_leftovers.append(noted.leftover);
    }
}

Expected<void> CopyJournal::openLocked()
{
    // The file is opened on the first append, and again on the first append after a rewrite has
    // closed it.
    if (m_fd >= 0)
        return {};
    if (!QDir().mkpath(QFileInfo(m_filePath).absolutePath()))
        return journalFailure(QStringLiteral("its folder couldn’t be created"));
    m_fd = ::open(QFile::encodeName(m_filePath).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return journalFailure(reason(errno));
    return {};
}

Expected<void> CopyJournal::appendLocked(const QByteArray &lines, bool durable)
{
    if (const Expected<void> opened = openLocked(); !opened)
        return opened;
    const char *data = lines.constData();
    qsizetype left = lines.size();
    while (left > 0) {
        // A write may take only part of the data, so the loop goes on from where it stopped; an
        // interrupted call is simply repeated.
        const ssize_t n = ::write(m_fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return journalFailure(reason(errno));
        data += n;
        left -= n;
    }
    // Against a killed process the write alone is enough; the device flush is for power loss, and is paid once for
    // each batch of copies about to take their final names.
    if (durable && ::fdatasync(m_fd) != 0)
        return journalFailure(reason(errno));
    return {};
}

QByteArray CopyJournal::lineLocked(quint64 ticket, const Open &open) const
{
    QJsonObject object{{QLatin1String("partial"), open.partialPath},
                       {QLatin1String("run"), m_run},
                       {QLatin1String("ticket"), qint64(ticket)}};
    QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // Spliced in just after the opening brace, giving {"entry":{...},"partial":...}. The trailing
    // comma is valid because other members always follow.
    if (open.intent)
        line.insert(1, "\"entry\":" + entryJson(*open.intent) + ',');
    return line + '\n';
}

Expected<quint64> CopyJournal::partialStarting(const QString &partialPath)
{
    const std::lock_guard lock(m_mutex);
    // The number is used up even when the write fails, so a ticket never stands for two copies.
    const quint64 ticket = m_nextTicket++;
    const Open open{partialPath, std::nullopt};
    if (const Expected<void> written = appendLocked(lineLocked(ticket, open), false); !written)
        return Failure{written.error()};
    m_open.insert(ticket, open);
    return Expected{ticket};
}

Expected<void> CopyJournal::finishing(const QList<Intent> &intents)
{
    const std::lock_guard lock(m_mutex);
    QByteArray lines;
    for (const Intent &intent : intents)
        lines += lineLocked(intent.ticket, Open{intent.partialPath, intent.entry});
    // The whole batch is written and flushed before m_open changes; on failure the open notes keep
    // their earlier state and the caller gets the error.
    if (const Expected<void> written = appendLocked(lines, true); !written)
        return written;
    for (const Intent &intent : intents)
        m_open.insert(intent.ticket, Open{intent.partialPath, intent.entry});
    return {};
}

void CopyJournal::abandoned(quint64 ticket)
{
    const std::lock_guard lock(m_mutex);
    // A ticket that is unknown, already abandoned or settled writes nothing.
    if (!m_open.remove(ticket))
        return;
    const QJsonObject object{{QLatin1String("abandoned"), true},
                             {QLatin1String("run"), m_run},
                             {QLatin1String("ticket"), qint64(ticket)}};
    // Best effort: a note that is missing only makes recovery look for a partial file that is not there.
    (void)appendLocked(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n', false);
}

void CopyJournal::settle(const QSet<QString> &savedIds)
{
    const std::lock_guard lock(m_mutex);
    // Only notes that carry an entry can be settled; a copy still writing its partial file has
    // none and stays open.
    const qsizetype removed = m_open.removeIf([&savedIds](const auto &open) {
        return open.value().intent && savedIds.contains(open.value().intent->id());
    });
    if (removed > 0)
        rewriteLocked();
}

QList<CopyJournal::Leftover> CopyJournal::leftovers() const
{
    const std::lock_guard lock(m_mutex);
    return m_leftovers;
}

void CopyJournal::dropLeftovers()
{
    const std::lock_guard lock(m_mutex);
    if (m_leftovers.isEmpty())
        return;
    // Both lists describe the same earlier notes and must be emptied together, or the rewrite
    // would bring the dropped lines back. This run's open notes survive it.
    m_leftovers.clear();
    m_earlierLines.clear();
    rewriteLocked();
}

// Keeps the file as small as what is still open: rewritten whole and atomically, so a crash in the middle leaves
// either the old notes or the new ones.
void CopyJournal::rewriteLocked()
{
    QByteArray lines;
    for (const QByteArray &line : std::as_const(m_earlierLines))
        lines += line + '\n';
    QList<quint64> tickets = m_open.keys();
    // Hash keys come in no fixed order; sorting puts the notes back in the order their tickets
    // were issued.
    std::sort(tickets.begin(), tickets.end());
    for (quint64 ticket : tickets)
        lines += lineLocked(ticket, m_open.value(ticket));
    // The descriptor must go before the file is replaced or unlinked, since later appends through
    // it would land in the old file, no longer reachable by its path.
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    // With nothing open and no earlier notes, the file is removed instead of left empty.
    if (lines.isEmpty()) {
        ::unlink(QFile::encodeName(m_filePath).constData());
        return;
    }
    // When the rewrite fails the old file stays, with more notes than needed: recovery then finds those copies in the
    // ledger already and leaves them be.
    (void)AtomicFile::write(m_filePath, lines);
}
