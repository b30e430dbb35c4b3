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

} // namespace

OffloadPipeline::OffloadPipeline(const OffloadJob &job, CopyJournal *journal, std::stop_token userStop)
    : m_job(job),
      m_journal(journal),
      m_userStop(std::move(userStop)),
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
        const std::lock_guard lock(m_mutex);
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
        if (partial.valid())
            copy(*added, partial, stop);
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
        if (::mkdirat(parent->get(), name.constData(), 0777) == 0)
            created.append(CreatedFolder{path, parentPath, parent});
        else if (errno != EEXIST)
            return errno;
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
    task.finalPath = OffloadPlanner::freeURL(folderPath + u'/' + file.fileName);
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
    partial.reset(::openat(task.folder->get(), QFile::encodeName(task.partialName).constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    struct stat info;
    if (!partial.valid() || ::fstat(partial.get(), &info) != 0) {
        task.copyError = CopierError{CopierError::couldNotCreate, task.partialName};
        if (partial.valid()) {
            partial.close();
            ::unlinkat(task.folder->get(), QFile::encodeName(task.partialName).constData(), 0);
        }
        return;
    }
    task.partialCreated = true;
    task.device = info.st_dev;
    task.inode = info.st_ino;
}

void OffloadPipeline::copy(CopyTask &task, Descriptor &partial, std::stop_token stop)
{
    const PlannedFile &file = *task.file;
    const QString sourceName = QFileInfo(file.clip.url).fileName();
    bool hashing = false;
    const auto fail = [&](CopierError error) {
        // Whatever the hasher still holds belongs to this file; the next one starts afresh.
        if (hashing)
            m_sourceHasher.finish();
        update(task, [&](CopyTask &t) { t.copyError = std::move(error); });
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
}

// --- The verifier ----------------------------------------------------------------------------------------------------

void OffloadPipeline::verify(std::stop_token stop)
{
    for (qsizetype i = 0;; ++i) {
        std::shared_ptr<CopyTask> task;
        {
            std::unique_lock lock(m_mutex);
            if (!m_changed.wait(lock, stop, [&] { return i < qsizetype(m_tasks.size()) || m_writerEnded; }))
                return;
            if (i >= qsizetype(m_tasks.size()))
                return;
            task = m_tasks[size_t(i)];
            // A copy that failed already, or whose handling is over, has nothing to read back.
            if (!task || !task->partialCreated || task->copyError)
                continue;
        }
        const Descriptor &folder = *task->folder;
        const Copier::Result result = m_readBack.digest(
            folder.get(), QFile::encodeName(task->partialName), task->partialName,
            [&](qint64 beyond, bool wait) { return readable(*task, beyond, wait, stop); }, stop);
        if (stop.stop_requested())
            return;
        update(*task, [&](CopyTask &t) {
            if (t.copyError)
                return;
            if (!result.ok())
                t.verifyError = result.error;
            else if (result.digest != t.sourceDigest)
                t.verifyError = CopierError{CopierError::checksumMismatch, QFileInfo(t.file->clip.url).fileName()};
            else
                t.verified = true;
        });
    }
}

std::optional<ReadBack::Readable> OffloadPipeline::readable(CopyTask &task, qint64 beyond, bool wait,
                                                             std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    if (wait)
        m_changed.wait(lock, stop, [&] { return task.copyError || task.copied || task.readable > beyond; });
    if (task.copyError || stop.stop_requested())
        return std::nullopt;
    return ReadBack::Readable{task.readable, task.copied};
}
