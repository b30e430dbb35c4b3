#include "engine/OffloadPipeline.h"

#include "engine/Copier.h"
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

OffloadPipeline::OffloadPipeline(const OffloadJob &job, CopyJournal *journal, std::stop_token userStop)
    : m_job(job),
      m_journal(journal),
      m_userStop(std::move(userStop)),
      m_recordedNames({}, job.recorded),
      m_blocks(writerBlocks, Copier::blockSize),
      m_sourceHasher(m_blocks),
      m_readBack(Copier::blockSize, Copier::readsInFlight),
      m_stages({QStringLiteral("offload stages"), 2, DeviceWork::untilEnded})
{
    // The root is opened once and never created: everything below it is made and found through this descriptor, so
    // that nothing lands on whatever the path leads to after the drive went away.
    auto root = std::make_shared<Descriptor>(
        ::open(QFile::encodeName(job.destination).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat info;
    if (root->valid() && ::fstat(root->get(), &info) == 0) {
        m_rootDevice = info.st_dev;
        m_rootInode = info.st_ino;
        m_root = std::move(root);
    }
    m_stages.start([this, stop = m_stages.stopToken()] { verify(stop); });
    m_stages.start([this, stop = m_stages.stopToken()] { write(stop); });
}

OffloadPipeline::~OffloadPipeline()
{
    stop();
}

void OffloadPipeline::stop()
{
    (void)m_stages.finish(QDeadlineTimer::Forever);
}

bool OffloadPipeline::sameDestination() const
{
    struct stat info;
    return m_root && ::stat(QFile::encodeName(m_job.destination).constData(), &info) == 0
           && info.st_dev == m_rootDevice && info.st_ino == m_rootInode;
}

QString OffloadPipeline::destinationName() const
{
    const QString name = QFileInfo(m_job.destination).fileName();
    return name.isEmpty() ? m_job.destination : name;
}

// --- The thread that runs the offload --------------------------------------------------------------------------------

OffloadPipeline::View OffloadPipeline::viewOf(qsizetype index) const
{
    if (index >= qsizetype(m_tasks.size()))
        return View{false, m_writerEnded};
    const CopyTask &task = *m_tasks[size_t(index)];
    return View{true,           false,         task.bytesCopied, task.copied,
                task.verified,  task.copyError, task.verifyError};
}

OffloadPipeline::View OffloadPipeline::wait(qsizetype index, const View &seen, std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, stop, [&] { return viewOf(index) != seen; });
    return viewOf(index);
}

OffloadPipeline::View OffloadPipeline::waitForVerdict(qsizetype index)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] {
        const CopyTask &task = *m_tasks[size_t(index)];
        return task.verified || task.verifyError || task.copyError;
    });
    return viewOf(index);
}

qsizetype OffloadPipeline::verifiedFrom(qsizetype from)
{
    const std::lock_guard lock(m_mutex);
    qsizetype count = 0;
    while (from + count < qsizetype(m_tasks.size()) && m_tasks[size_t(from + count)]->verified)
        ++count;
    return count;
}

CopyTask &OffloadPipeline::task(qsizetype index)
{
    const std::lock_guard lock(m_mutex);
    return *m_tasks[size_t(index)];
}

qsizetype OffloadPipeline::taskCount()
{
    const std::lock_guard lock(m_mutex);
    return qsizetype(m_tasks.size());
}

void OffloadPipeline::release(qsizetype index)
{
    {
        std::unique_lock lock(m_mutex);
        // A file that failed with its partial file (or its copy) still there had it removed by the run before it was
        // let go; its room is free once the verifier, which stops reading a failed copy at once, has closed it too.
        const CopyTask &task = *m_tasks[size_t(index)];
        m_changed.wait(lock, [&] { return !task.reading; });
        if (task.partialExists && !task.committed)
            ++m_freed;
        // With its descriptors: a long plan would otherwise hold one per file.
        m_tasks[size_t(index)].reset();
        m_released = index + 1;
    }
    m_changed.notify_all();
}

// --- The writer ------------------------------------------------------------------------------------------------------

void OffloadPipeline::write(std::stop_token stop)
{
    for (qsizetype i = 0; i < m_job.plan.size(); ++i) {
        if (!waitForRoom(i, stop) || m_userStop.stop_requested())
            break;
        auto task = std::make_unique<CopyTask>();
        task->index = i;
        task->file = &m_job.plan[i];
        quint64 freedBefore = 0;
        {
            const std::lock_guard lock(m_mutex);
            freedBefore = m_freed;
        }
        Descriptor partial;
        const bool gone = !sameDestination();
        if (gone)
            task->copyError = CopierError{CopierError::destinationGone, destinationName()};
        else
            prepare(*task, partial);
        const std::shared_ptr<CopyTask> added = add(std::move(task));
        // Nothing more is started on a destination that is not the one the offload began with.
        if (gone)
            break;
        if (partial.valid()) {
            if (std::optional<CopierError> noSpace = copy(*added, partial, stop))
                makeRoom(*added, partial, std::move(*noSpace), freedBefore, stop);
        }
    }
    {
        const std::lock_guard lock(m_mutex);
        m_writerEnded = true;
    }
    m_changed.notify_all();
}

bool OffloadPipeline::waitForRoom(qsizetype index, std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait(lock, stop, [&] { return index - m_released < window; });
}

std::shared_ptr<CopyTask> OffloadPipeline::add(std::unique_ptr<CopyTask> task)
{
    std::shared_ptr<CopyTask> added = std::move(task);
    {
        const std::lock_guard lock(m_mutex);
        m_tasks.push_back(added);
    }
    m_changed.notify_all();
    return added;
}

void OffloadPipeline::update(CopyTask &task, const std::function<void(CopyTask &)> &change)
{
    {
        const std::lock_guard lock(m_mutex);
        change(task);
    }
    m_changed.notify_all();
}

// Folders with their parents, through the root's descriptor; an existing folder is no error.
std::variant<std::shared_ptr<const Descriptor>, int> OffloadPipeline::openFolder(const QString &relative,
                                                                                  QList<CreatedFolder> &created)
{
    if (relative.isEmpty())
        return m_root;
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    if (const int fd = ::openat(m_root->get(), QFile::encodeName(relative).constData(), flags); fd >= 0)
        return std::make_shared<const Descriptor>(fd);
    if (errno != ENOENT)
        return errno;
    std::shared_ptr<const Descriptor> parent = m_root;
    QString parentPath;
    for (const QString &level : relative.split(u'/', Qt::SkipEmptyParts)) {
        const QString path = parentPath.isEmpty() ? level : parentPath + u'/' + level;
        const QByteArray name = QFile::encodeName(level);
        int made = 0;
        {
            const std::lock_guard naming(m_naming);
            made = ::mkdirat(parent->get(), name.constData(), 0777) == 0 ? 0 : errno;
        }
        if (made == 0)
            created.append(CreatedFolder{path, parentPath, parent});
        else if (made != EEXIST)
            return made;
        auto child = std::make_shared<const Descriptor>(::openat(parent->get(), name.constData(), flags));
        if (!child->valid())
            return errno;
        parent = std::move(child);
        parentPath = path;
    }
    return parent;
}

// Everything before the first byte: the folder, a free final name, the journal's note, the partial file.
void OffloadPipeline::prepare(CopyTask &task, Descriptor &partial)
{
    const PlannedFile &file = *task.file;
    const QString folderPath = file.folder.isEmpty() ? m_job.destination : m_job.destination + u'/' + file.folder;
    task.folderPath = file.folder;
    auto folder = openFolder(file.folder, task.created);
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
bool OffloadPipeline::createPartial(CopyTask &task, Descriptor &partial)
{
    {
        const std::lock_guard naming(m_naming);
        partial.reset(::openat(task.folder->get(), QFile::encodeName(task.partialName).constData(),
                               O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    }
    struct stat info;
    if (!partial.valid() || ::fstat(partial.get(), &info) != 0) {
        if (partial.valid()) {
            partial.close();
            const std::lock_guard naming(m_naming);
            ::unlinkat(task.folder->get(), QFile::encodeName(task.partialName).constData(), 0);
        }
        update(task, [&](CopyTask &t) { t.copyError = CopierError{CopierError::couldNotCreate, t.partialName}; });
        return false;
    }
    update(task, [&](CopyTask &t) {
        t.partialCreated = true;
        t.partialExists = true;
        t.device = info.st_dev;
        t.inode = info.st_ino;
    });
    return true;
}

// Removes the task's partial file, and nothing else that may have taken its name; true when it is gone.
bool OffloadPipeline::removePartial(const CopyTask &task)
{
    const QByteArray name = QFile::encodeName(task.partialName);
    struct stat info;
    if (::fstatat(task.folder->get(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (info.st_dev != task.device || info.st_ino != task.inode)
        return true;
    const std::lock_guard naming(m_naming);
    return ::unlinkat(task.folder->get(), name.constData(), 0) == 0;
}

// A copy that ran out of room gives it back at once, before anything else is written: otherwise its partial file
// would hold the space the next files need, and they would fail too where they fit. The file itself is tried once
// more only when the run has let go of room that was held while it was written (the partial file of an earlier file
// that failed), which is known once every file before it has been dealt with; otherwise it could not fit now either,
// and it fails with the system's sentence for a full disk. A file tried again is read back and verified as any other.
void OffloadPipeline::makeRoom(CopyTask &task, Descriptor &partial, CopierError error, quint64 freedBefore,
                               std::stop_token stop)
{
    const auto failWith = [&](const CopierError &final) {
        update(task, [&](CopyTask &t) { t.copyError = final; });
    };
    for (bool triedAgain = false;; triedAgain = true) {
        partial.close();
        {
            // The verifier lets go of the abandoned copy first: an open file keeps its room until it is closed.
            std::unique_lock lock(m_mutex);
            ++task.attempt;
            task.partialExists = false;
            task.bytesCopied = 0;
            task.readable = 0;
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return !task.reading; });
        }
        // A partial file that could not be removed is left to the run's clean-up, which tries again.
        if (!removePartial(task)) {
            return update(task, [&](CopyTask &t) {
                t.partialExists = true;
                t.copyError = error;
            });
        }
        if (triedAgain)
            return failWith(error);
        bool freed = false;
        {
            std::unique_lock lock(m_mutex);
            if (!m_changed.wait(lock, stop, [&] { return m_released >= task.index; }))
                return failWith(error);
            freed = m_freed != freedBefore;
        }
        if (!freed || m_userStop.stop_requested())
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
std::optional<CopierError> OffloadPipeline::copy(CopyTask &task, Descriptor &partial, std::stop_token stop)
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
        update(task, [&](CopyTask &t) { t.copyError = std::move(error); });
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
        update(task, [&](CopyTask &t) {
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
    update(task, [&](CopyTask &t) {
        t.sourceDigest = digest;
        t.readable = offset;
        t.copied = true;
    });
    return std::nullopt;
}

// --- The verifier ----------------------------------------------------------------------------------------------------

void OffloadPipeline::verify(std::stop_token stop)
{
    for (qsizetype i = 0;; ++i) {
        std::shared_ptr<CopyTask> task;
        int attempt = 0;
        {
            std::unique_lock lock(m_mutex);
            if (!m_changed.wait(lock, stop, [&] { return i < qsizetype(m_tasks.size()) || m_writerEnded; }))
                return;
            if (i >= qsizetype(m_tasks.size()))
                return;
            task = m_tasks[size_t(i)];
            // A copy that failed already, or whose handling is over, has nothing to read back.
            if (!task || !task->partialCreated)
                continue;
            // A copy given up for want of space has no partial file until it is tried again, if it is.
            if (!m_changed.wait(lock, stop, [&] { return task->copyError || task->partialExists; }))
                return;
            if (task->copyError)
                continue;
            attempt = task->attempt;
            task->reading = true;
        }
        const Descriptor &folder = *task->folder;
        const CopyResult result = m_readBack.digest(
            folder.get(), QFile::encodeName(task->partialName), task->partialName,
            [&](qint64 beyond, bool wait) { return readable(*task, attempt, beyond, wait, stop); }, stop);
        bool again = false;
        update(*task, [&](CopyTask &t) {
            t.reading = false;
            if (t.copyError || stop.stop_requested())
                return;
            // That copy was given up, and the file may be tried again: its next copy is read back afresh.
            if (t.attempt != attempt) {
                again = true;
                return;
            }
            if (!result.ok())
                t.verifyError = result.error;
            else if (result.digest != t.sourceDigest)
                t.verifyError = CopierError{CopierError::checksumMismatch, QFileInfo(t.file->clip.url).fileName()};
            else
                t.verified = true;
        });
        if (stop.stop_requested())
            return;
        if (again)
            --i;
    }
}

std::optional<ReadBack::Readable> OffloadPipeline::readable(CopyTask &task, int attempt, qint64 beyond, bool wait,
                                                             std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    const auto givenUp = [&] { return task.copyError || task.attempt != attempt; };
    if (wait)
        m_changed.wait(lock, stop, [&] { return givenUp() || task.copied || task.readable > beyond; });
    if (givenUp() || stop.stop_requested())
        return std::nullopt;
    return ReadBack::Readable{task.readable, task.copied};
}
