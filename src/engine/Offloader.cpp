#include "engine/Offloader.h"

#include "engine/Copier.h"
#include "engine/FolderFlushes.h"
#include "engine/OffloadPipeline.h"
#include "platform/Log.h"
#include "scanning/CopyJournal.h"
#include "scanning/CopyLook.h"
#include "scanning/CopyPlaces.h"
#include "scanning/FileName.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>

#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>

namespace Offloader {

namespace {

LedgerEntry entryFor(const OffloadJob &job, const PlannedFile &file, const QString &finalPath, const QString &digest)
{
    LedgerEntry entry;
    entry.sourceKey = file.clip.ledgerKey(job.card.volumeIdentity());
    entry.cardName = job.card.name;
    entry.sourceRelativePath = file.clip.relativePath;
    entry.destinationPath = finalPath;
    entry.size = file.clip.size;
    entry.sha256 = digest;
    entry.offloadedAt = QDateTime::currentDateTimeUtc();
    return entry;
}

// Removes `name` from `folder` if it is the task's own file; true when no file of the task is left there.
bool removeOwn(const CopyTask &task, int folder, const QString &name)
{
    const QByteArray encoded = QFile::encodeName(name);
    struct stat info;
    if (::fstatat(folder, encoded.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (info.st_dev != task.device || info.st_ino != task.inode)
        return true;
    return ::unlinkat(folder, encoded.constData(), 0) == 0;
}

// One offload: follows the pipeline's tasks in plan order, tells the callbacks what happened to each, and decides
// alone what becomes of every copy, so that the order, the records and cancelling are those of one file at a time.
class Run
{
public:
    Run(const OffloadJob &job, const ProgressCallback &progress, const RecordCallback &record, std::stop_token stop,
        CopyJournal *journal)
        : m_job(job), m_progress(progress), m_record(record), m_stop(std::move(stop)), m_journal(journal)
    {
    }

    OffloadSummary go();

private:
    enum class Next { goOn, end, cancel };

    Next handle(qsizetype index);
    void commitFrom(qsizetype index);
    void flushFolders(const QList<CopyTask *> &renamed);
    void cleanUp(const QList<CopyTask *> &tasks);
    Next fail(CopyTask &task, const CopierError &error, qint64 startBytes);
    void publish(const OffloadProgress &progress);
    void publishBytes(qint64 bytes);
    void close(qsizetype index, qint64 startBytes);
    // The card's root is no longer the folder the run started from: the card was pulled.
    bool cardRemoved() const;
    QString folderName(const QString &relative) const;

    const OffloadJob &m_job;
    const ProgressCallback &m_progress;
    const RecordCallback &m_record;
    const std::stop_token m_stop;
    CopyJournal *const m_journal;

    OffloadSummary m_summary;
    OffloadProgress m_current;
    std::unique_ptr<OffloadPipeline> m_pipeline;
    qsizetype m_done = 0;              // tasks before this one are recorded or cleaned away
    std::optional<CopyPlaces> m_places; // the mounts, read once the first copy is committed
    QList<CreatedFolder> m_unflushed;  // created in this run; their parents not flushed since
    std::optional<std::pair<dev_t, ino_t>> m_cardRoot; // the card's root folder when the run started
};

OffloadSummary Run::go()
{
    m_summary.skipped = m_job.skipped;
    m_current.filesTotal = m_job.plan.size();
    for (const PlannedFile &file : m_job.plan)
        m_current.bytesTotal += file.clip.size;
    if (m_job.plan.isEmpty())
        return m_summary;
    if (m_stop.stop_requested()) {
        m_summary.cancelled = true;
        return m_summary;
    }

    struct stat root;
    if (::stat(QFile::encodeName(m_job.card.url).constData(), &root) == 0)
        m_cardRoot = std::pair(root.st_dev, root.st_ino);
    m_pipeline = std::make_unique<OffloadPipeline>(m_job, m_journal, m_stop);
    for (qsizetype index = 0; index < m_job.plan.size(); ++index) {
        const Next next = handle(index);
        if (next == Next::cancel)
            m_summary.cancelled = true;
        if (next != Next::goOn)
            break;
        m_done = index + 1;
        m_pipeline->tasks().release(index);
    }

    // A run that ended early for any reason but the user's stop leaves files it never reached. They are not
    // offloaded either, and the summary names each one, so that the card never passes for offloaded. Every file
    // handled counts once as copied or failed, in plan order, so the first one not reached follows from those.
    if (!m_summary.cancelled) {
        const QString notReached = CopierError{CopierError::notReached, m_pipeline->destination().name()}.description();
        for (qsizetype index = m_summary.copied + m_summary.failed; index < m_job.plan.size(); ++index) {
            ++m_summary.failed;
            m_summary.failures.append(m_job.plan[index].clip.relativePath + QStringLiteral(": ") + notReached);
        }
    }

    // Whatever the stages did ahead of the files that were handled goes again.
    m_pipeline->stop();
    QList<CopyTask *> left;
    for (qsizetype index = m_done; index < m_pipeline->tasks().count(); ++index)
        left.append(&m_pipeline->tasks().task(index));
    cleanUp(left);
    return m_summary;
}

Run::Next Run::handle(qsizetype index)
{
    const PlannedFile &file = m_job.plan[index];
    if (m_stop.stop_requested())
        return Next::cancel;
    const qint64 startBytes = m_current.bytesDone;
    m_current.currentFile = FileName::lastComponent(file.clip.url).toString();
    m_current.currentID = file.clip.relativePath;
    m_current.currentFileBytes = 0;
    m_current.isVerifying = false;
    publish(m_current);

    if (!m_pipeline->destination().stillThere()) {
        // The file fails and nothing more is done; the stages' work for it is undone with the rest.
        ++m_summary.failed;
        const CopierError gone{CopierError::destinationGone, m_pipeline->destination().name()};
        m_summary.failures.append(file.clip.relativePath + QStringLiteral(": ") + gone.description());
        close(index, startBytes);
        return Next::end;
    }

    CopyTasks::View seen;
    CopyTasks::View view;
    qint64 shown = 0;
    for (;;) {
        view = m_pipeline->tasks().wait(index, seen, m_stop);
        if (m_stop.stop_requested())
            return Next::cancel;
        if (!view.exists && view.writerEnded)
            return Next::end;
        while (view.bytesCopied - shown >= Copier::chunkSize) {
            if (m_stop.stop_requested())
                return Next::cancel;
            publishBytes(Copier::chunkSize);
            shown += Copier::chunkSize;
        }
        if (view.copyError || view.copied)
            break;
        seen = view;
    }
    if (view.bytesCopied > shown) {
        if (m_stop.stop_requested())
            return Next::cancel;
        publishBytes(view.bytesCopied - shown);
    }

    CopyTask &task = m_pipeline->tasks().task(index);
    if (view.copyError) {
        if (view.copyError->kind == CopierError::cancelled)
            return Next::cancel;
        return fail(task, *view.copyError, startBytes);
    }

    if (m_stop.stop_requested())
        return Next::cancel;
    // From here on this file runs to its end, whatever the stop token says.
    OffloadProgress verifying = m_current;
    verifying.bytesDone = startBytes + file.clip.size;
    verifying.currentFileBytes = file.clip.size;
    verifying.isVerifying = true;
    publish(verifying);

    if (!task.committed && !task.finishError) {
        view = m_pipeline->tasks().waitForVerdict(index);
        if (view.verifyError)
            return fail(task, *view.verifyError, startBytes);
        commitFrom(index);
    }
    if (!task.committed)
        return fail(task, *task.finishError, startBytes);
    ++m_summary.copied;
    if (m_record)
        m_record(task.entry);
    close(index, startBytes);
    return Next::goOn;
}

// Gives every verified copy from `index` on its final name at once and flushes their folders together. The copies
// after `index` are not shown yet: should the run end before their turn, they are removed again.
void Run::commitFrom(qsizetype index)
{
    QList<CopyTask *> batch;
    for (qsizetype count = m_pipeline->tasks().verifiedFrom(index), k = 0; k < count; ++k)
        batch.append(&m_pipeline->tasks().task(index + k));
    const auto failAll = [&](const CopierError &error) {
        for (CopyTask *task : batch)
            task->finishError = error;
    };
    // The moves go by path, so the path must still lead to the destination the copies were written to.
    if (!m_pipeline->destination().stillThere())
        return failAll(CopierError{CopierError::destinationGone, m_pipeline->destination().name()});

    QList<CopyJournal::Intent> intents;
    for (CopyTask *task : batch) {
        task->entry = entryFor(m_job, *task->file, task->finalPath, task->sourceDigest);
        intents.append(CopyJournal::Intent{task->ticket.value_or(0), Copier::partialPath(task->finalPath), task->entry});
    }
    // Noted before any final name exists, the empty claim of a name on exFAT included.
    if (m_journal) {
        if (const Expected<void> noted = m_journal->finishing(intents); !noted)
            return failAll(CopierError{CopierError::notJournalled, {}, 0, noted.error()});
    }

    // Nothing new is named at the destination until the renamed copies are durable, so that a file system that stops
    // answering after the renames cannot hold their flush behind the writer's next file.
    const std::unique_lock naming = m_pipeline->destination().holdNames();
    QList<CopyTask *> renamed;
    for (CopyTask *task : batch) {
        m_unflushed.append(task->created);
        if (auto error = Copier::moveIntoPlace(task->finalPath)) {
            task->finishError = std::move(error);
        } else {
            task->renamed = true;
            renamed.append(task);
        }
    }
    flushFolders(renamed);
}

// Flushes what the copies' new names need, each folder once; a copy whose name is durable is committed.
void Run::flushFolders(const QList<CopyTask *> &renamed)
{
    QHash<QString, const Descriptor *> descriptors;
    QStringList finalFolders;
    for (const CopyTask *task : renamed) {
        finalFolders.append(task->folderPath);
        descriptors.insert(task->folderPath, task->folder.get());
    }
    QList<FolderFlushes::Created> unflushed;
    for (const CreatedFolder &created : std::as_const(m_unflushed)) {
        unflushed.append(FolderFlushes::Created{created.path, created.parentPath});
        descriptors.insert(created.parentPath, created.parent.get());
    }

    QHash<QString, CopierError> failed;
    for (const QString &folder : FolderFlushes::needed(finalFolders, unflushed)) {
        if (auto error = Copier::flushFolderAt(descriptors.value(folder)->get(), folderName(folder)))
            failed.insert(folder, *error);
    }
    const QSet<QString> failedFolders(failed.keyBegin(), failed.keyEnd());
    for (CopyTask *task : renamed) {
        if (const auto folder = FolderFlushes::failedFor(task->folderPath, unflushed, failedFolders)) {
            task->finishError = failed.value(*folder);
        } else {
            task->committed = true;
            // As the destination's file system keeps it from now on: what later tells this copy from another file
            // of its size put at its name.
            task->entry = withCopyTime(task->entry, CopyLook::at(task->finalPath));
            // And where it is, told apart from how the destination was spelt: its drive and its path on that drive.
            if (!m_places)
                m_places = CopyPlaces::current();
            task->entry = withPlace(task->entry, *m_places);
        }
    }
    m_unflushed.removeIf([&](const CreatedFolder &created) { return !failed.contains(created.parentPath); });
}

// Removes what the tasks left at the destination (partial files, and copies that took their final names but are not
// recorded), flushes their folders, and tells the journal that nothing of them is left.
void Run::cleanUp(const QList<CopyTask *> &tasks)
{
    QMap<QString, const Descriptor *> folders;
    QList<CopyTask *> removed;
    for (CopyTask *task : tasks) {
        m_unflushed.append(task->created);
        bool gone = true;
        if (task->folder) {
            if (task->renamed)
                gone = removeOwn(*task, task->folder->get(), task->finalName);
            if (task->partialCreated)
                gone = removeOwn(*task, task->folder->get(), task->partialName) && gone;
            folders.insert(task->folderPath, task->folder.get());
        }
        if (gone)
            removed.append(task);
    }
    QSet<QString> unflushed;
    for (auto it = folders.cbegin(); it != folders.cend(); ++it) {
        if (Copier::flushFolderAt(it.value()->get(), folderName(it.key())))
            unflushed.insert(it.key());
    }
    if (!m_journal)
        return;
    for (const CopyTask *task : std::as_const(removed)) {
        // A removal that may not be durable stays in the journal, for the next start to look at again.
        if (task->ticket && !unflushed.contains(task->folderPath))
            m_journal->abandoned(*task->ticket);
    }
}

bool Run::cardRemoved() const
{
    if (!m_cardRoot)
        return false;
    struct stat root;
    if (::stat(QFile::encodeName(m_job.card.url).constData(), &root) != 0)
        return true;
    return std::pair(root.st_dev, root.st_ino) != *m_cardRoot;
}

Run::Next Run::fail(CopyTask &task, const CopierError &error, qint64 startBytes)
{
    ++m_summary.failed;
    // A pulled card fails every file left with whatever the system makes of it ("No such file or directory", an
    // input/output error): the user reads what happened, the log keeps what the system said.
    CopierError logged = error;
    logged.name = Log::redacted(error.name);
    qCWarning(Log::app, "A file was not copied: %s", qUtf8Printable(logged.description()));
    const bool pulled = error.kind != CopierError::destinationGone && error.kind != CopierError::checksumMismatch
                        && error.kind != CopierError::destinationExists && cardRemoved();
    m_summary.failures.append(task.file->clip.relativePath + QStringLiteral(": ")
                              + (pulled ? CopierError{CopierError::cardRemoved}.description() : error.description()));
    // The destination is left alone when it is not the one the offload started on: the stages' work is undone
    // through their own descriptors once they have stopped.
    if (error.kind == CopierError::destinationGone) {
        close(task.index, startBytes);
        return Next::end;
    }
    cleanUp({&task});
    close(task.index, startBytes);
    return Next::goOn;
}

void Run::publish(const OffloadProgress &progress)
{
    if (m_progress)
        m_progress(progress);
}

void Run::publishBytes(qint64 bytes)
{
    m_current.bytesDone += bytes;
    m_current.currentFileBytes += bytes;
    publish(m_current);
}

void Run::close(qsizetype index, qint64 startBytes)
{
    ++m_current.filesDone;
    m_current.bytesDone = startBytes + m_job.plan[index].clip.size;
    m_current.currentFileBytes = 0;
    m_current.isVerifying = false;
    publish(m_current);
}

QString Run::folderName(const QString &relative) const
{
    return relative.isEmpty() ? m_pipeline->destination().name() : relative.section(u'/', -1);
}

} // namespace

OffloadSummary run(const OffloadJob &job, const ProgressCallback &progress, const RecordCallback &record,
                   std::stop_token stop, CopyJournal *journal)
{
    return Run(job, progress, record, std::move(stop), journal).go();
}

} // namespace Offloader
