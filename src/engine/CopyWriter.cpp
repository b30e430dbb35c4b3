#include "engine/CopyWriter.h"

#include "engine/Copier.h"
#include "engine/CopyTasks.h"
#include "engine/DestinationRoot.h"
#include "engine/OffloadPlanner.h"
#include "scanning/CopyJournal.h"
#include "scanning/PartialSuffix.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The writer's blocks: one being read and written, one being hashed, one to spare.
constexpr int writerBlocks = 3;

bool existsAt(int folder, const QString &name)
{
    struct stat info;
    return ::fstatat(folder, QFile::encodeName(name).constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// A write that failed because the destination is full, or the user's share of it is used up.
bool outOfSpace(const CopierError &error)
{
    return error.kind == CopierError::fileOperation && (error.code == ENOSPC || error.code == EDQUOT);
}

} // namespace

CopyWriter::CopyWriter(const OffloadJob &job, CopyJournal *journal, std::stop_token userStop,
                       DestinationRoot &destination, CopyTasks &tasks)
    : m_job(job),
      m_journal(journal),
      m_userStop(std::move(userStop)),
      m_destination(destination),
      m_tasks(tasks),
      m_recordedNames({}, job.recorded),
      m_blocks(writerBlocks, Copier::blockSize),
      m_sourceHasher(m_blocks)
{
}

void CopyWriter::run(std::stop_token stop)
{
    for (qsizetype i = 0; i < m_job.plan.size(); ++i) {
        if (!m_tasks.waitForRoom(i, stop) || m_userStop.stop_requested())
            break;
        auto task = std::make_unique<CopyTask>();
        task->index = i;
        task->file = &m_job.plan[i];
        const quint64 freedBefore = m_tasks.freed();
        Descriptor partial;
        const bool gone = !m_destination.stillThere();
        if (gone)
            task->copyError = CopierError{CopierError::destinationGone, m_destination.name()};
        else
            prepare(*task, partial);
        const std::shared_ptr<CopyTask> added = m_tasks.add(std::move(task));
        // Nothing more is started on a destination that is not the one the offload began with.
        if (gone)
            break;
        if (partial.valid()) {
            if (std::optional<CopierError> noSpace = copy(*added, partial, stop))
                makeRoom(*added, partial, std::move(*noSpace), freedBefore, stop);
        }
    }
    m_tasks.endWriting();
}

// Everything before the first byte: the folder, a free final name, the journal's note, the partial file.
void CopyWriter::prepare(CopyTask &task, Descriptor &partial)
{
    const PlannedFile &file = *task.file;
    const QString folderPath = file.folder.isEmpty() ? m_job.destination : m_job.destination + u'/' + file.folder;
    task.folderPath = file.folder;
    auto folder = m_destination.openFolder(file.folder, task.created);
    if (const int *code = std::get_if<int>(&folder)) {
        task.copyError = CopierError::fileFailure(file.folder.isEmpty() ? folderPath : file.folder,
                                                  QStringLiteral("create the folder"), *code);
        return;
    }
    task.folder = std::get<std::shared_ptr<const Descriptor>>(std::move(folder));
    const QString owner = m_job.recorded.ownerOf(file.clip);
    task.finalPath = OffloadPlanner::freeURL(folderPath + u'/' + file.fileName, [&](const QString &name) {
        return m_recordedNames.isTaken(name, file.folder, owner);
    });
    task.finalName = QFileInfo(task.finalPath).fileName();
    task.partialName = task.finalName + PartialSuffix::current;
    if (existsAt(task.folder->get(), task.finalName)) {
        task.copyError = CopierError{CopierError::destinationExists, task.finalName};
        return;
    }
    // A partial file is either another copy still running or one an interrupted run left: neither is ours to touch.
    if (existsAt(task.folder->get(), task.partialName)) {
        task.copyError = CopierError{CopierError::couldNotCreate, task.partialName};
        return;
    }
    if (m_journal) {
        const Expected<quint64> ticket = m_journal->partialStarting(Copier::partialPath(task.finalPath));
        if (!ticket) {
            task.copyError = CopierError{CopierError::notJournalled, {}, 0, ticket.error()};
            return;
        }
        task.ticket = *ticket;
    }
    createPartial(task, partial);
}

// The partial file, created afresh; false with the task's error set when it could not be.
bool CopyWriter::createPartial(CopyTask &task, Descriptor &partial)
{
    {
        const auto naming = m_destination.holdNames();
        partial.reset(::openat(task.folder->get(), QFile::encodeName(task.partialName).constData(),
                               O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    }
    struct stat info;
    if (!partial.valid() || ::fstat(partial.get(), &info) != 0) {
        if (partial.valid()) {
            partial.close();
            const auto naming = m_destination.holdNames();
            ::unlinkat(task.folder->get(), QFile::encodeName(task.partialName).constData(), 0);
        }
        m_tasks.update(task,
                       [&](CopyTask &t) { t.copyError = CopierError{CopierError::couldNotCreate, t.partialName}; });
        return false;
    }
    m_tasks.update(task, [&](CopyTask &t) {
        t.partialCreated = true;
        t.partialExists = true;
        t.device = info.st_dev;
        t.inode = info.st_ino;
    });
    return true;
}

// Removes the task's partial file, and nothing else that may have taken its name; true when it is gone.
bool CopyWriter::removePartial(const CopyTask &task)
{
    const QByteArray name = QFile::encodeName(task.partialName);
    struct stat info;
    if (::fstatat(task.folder->get(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (info.st_dev != task.device || info.st_ino != task.inode)
        return true;
    const auto naming = m_destination.holdNames();
    return ::unlinkat(task.folder->get(), name.constData(), 0) == 0;
}

// A copy that ran out of room gives it back at once, before anything else is written: otherwise its partial file
// would hold the space the next files need, and they would fail too where they fit. The file itself is tried once
// more only when the run has let go of room that was held while it was written (the partial file of an earlier file
// that failed), which is known once every file before it has been dealt with; otherwise it could not fit now either,
// and it fails with the system's sentence for a full disk. A file tried again is read back and verified as any other.
void CopyWriter::makeRoom(CopyTask &task, Descriptor &partial, CopierError error, quint64 freedBefore,
                          std::stop_token stop)
{
    const auto failWith = [&](const CopierError &final) {
        m_tasks.update(task, [&](CopyTask &t) { t.copyError = final; });
    };
    for (bool triedAgain = false;; triedAgain = true) {
        partial.close();
        m_tasks.abandonCopy(task);
        // A partial file that could not be removed is left to the run's clean-up, which tries again.
        if (!removePartial(task)) {
            return m_tasks.update(task, [&](CopyTask &t) {
                t.partialExists = true;
                t.copyError = error;
            });
        }
        if (triedAgain)
            return failWith(error);
        const std::optional<quint64> freedNow = m_tasks.freedBefore(task.index, stop);
        if (!freedNow || *freedNow == freedBefore || m_userStop.stop_requested())
            return failWith(error);
        if (!createPartial(task, partial))
            return;
        std::optional<CopierError> again = copy(task, partial, stop);
        if (!again)
            return;
        error = std::move(*again);
    }
}

// The copy into the partial file. A failure for want of space is handed back rather than told: the partial file still
// holds room that others may need (see makeRoom). Every other failure is the task's error.
std::optional<CopierError> CopyWriter::copy(CopyTask &task, Descriptor &partial, std::stop_token stop)
{
    const PlannedFile &file = *task.file;
    const QString sourceName = QFileInfo(file.clip.url).fileName();
    bool hashing = false;
    const auto fail = [&](CopierError error) -> std::optional<CopierError> {
        // Whatever the hasher still holds belongs to this file; the next one starts afresh.
        if (hashing)
            m_sourceHasher.finish();
        if (outOfSpace(error))
            return error;
        m_tasks.update(task, [&](CopyTask &t) { t.copyError = std::move(error); });
        return std::nullopt;
    };
    const auto cancelled = [&] { return stop.stop_requested() || m_userStop.stop_requested(); };

    const Descriptor source(::open(QFile::encodeName(file.clip.url).constData(), O_RDONLY | O_CLOEXEC));
    if (!source.valid())
        return fail(CopierError::fileFailure(sourceName, QStringLiteral("open"), errno));
    struct stat before;
    if (::fstat(source.get(), &before) != 0)
        return fail(CopierError::fileFailure(sourceName, QStringLiteral("read"), errno));
    ::posix_fadvise(source.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    if (!m_blocks.ready())
        return fail(CopierError::fileFailure(sourceName, QStringLiteral("read"), ENOMEM));
    const qint64 block = Copier::blockSize;
    qint64 offset = 0;
    qint64 onDevice = 0; // [0, onDevice) has been written back to the device
    for (;;) {
        if (cancelled())
            return fail(CopierError{CopierError::cancelled});
        char *buffer = m_blocks.acquire(stop);
        if (!buffer)
            return fail(CopierError{CopierError::cancelled});
        const qint64 n = Copier::readUpTo(source.get(), buffer, block);
        if (n <= 0) {
            const int code = errno;
            m_blocks.release(buffer);
            if (n < 0)
                return fail(CopierError::fileFailure(sourceName, QStringLiteral("read"), code));
            break;
        }
        // The card starts on the next block while this one is written and hashed.
        ::posix_fadvise(source.get(), offset + n, block, POSIX_FADV_WILLNEED);
        if (!Copier::writeAll(partial.get(), buffer, n)) {
            const int code = errno;
            m_blocks.release(buffer);
            return fail(CopierError::fileFailure(task.partialName, QStringLiteral("write"), code));
        }
        m_sourceHasher.add(buffer, n);
        hashing = true;
        // The device starts writing this block now, and the block before it is waited for, so that the verifier can
        // read that one back from the device while this one is on its way. Written pages are not kept. Writing
        // through the cache this way measured faster than direct writes, which wait for the device one at a time.
        ::sync_file_range(partial.get(), offset, n, SYNC_FILE_RANGE_WRITE);
        if (offset > onDevice) {
            ::sync_file_range(partial.get(), onDevice, offset - onDevice,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
            ::posix_fadvise(partial.get(), onDevice, offset - onDevice, POSIX_FADV_DONTNEED);
            onDevice = offset;
        }
        offset += n;
        m_tasks.update(task, [&](CopyTask &t) {
            t.bytesCopied = offset;
            t.readable = onDevice;
        });
        // A source that grew past its planned size is not copied to its end.
        if (offset > file.clip.size)
            return fail(CopierError{CopierError::sourceChanged, sourceName});
    }

    struct stat after;
    if (::fstat(source.get(), &after) != 0)
        return fail(CopierError::fileFailure(sourceName, QStringLiteral("read"), errno));
    if (auto error = Copier::sourceChanged(before, after, offset, file.clip.size, sourceName))
        return fail(std::move(*error));
    Copier::keepTimes(partial.get(), after);
    if (::fsync(partial.get()) != 0)
        return fail(CopierError::fileFailure(task.partialName, QStringLiteral("flush"), errno));
    // The copy's pages are not kept: the read-back comes from the device, and the cache stays with other work.
    ::posix_fadvise(partial.get(), 0, 0, POSIX_FADV_DONTNEED);
    if (const int code = partial.close())
        return fail(CopierError::fileFailure(task.partialName, QStringLiteral("write"), code));
    const QString digest = m_sourceHasher.finish();
    m_tasks.update(task, [&](CopyTask &t) {
        t.sourceDigest = digest;
        t.readable = offset;
        t.copied = true;
    });
    return std::nullopt;
}
