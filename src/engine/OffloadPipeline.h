#pragma once

#include "engine/BufferPool.h"
#include "engine/ChunkHasher.h"
#include "engine/CopyTask.h"
#include "engine/NameBook.h"
#include "engine/OffloadJob.h"
#include "engine/ReadBack.h"
#include "platform/DeviceWork.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <variant>

class CopyJournal;

// The stages of an offload, each on a thread of its own so that the device, the card and the processor are all busy
// at once: the writer copies file after file into partial files (its source hashed on the hasher's thread), and the
// verifier reads each copy back from the device, range by range as the writer's ranges reach it, while the writer is
// already on the next. The thread that runs the offload follows the tasks in plan order and decides, alone, what
// becomes of each: what the user sees, when copies take their final names, which are recorded, and what a stop
// request or a vanished destination leaves undone.
class OffloadPipeline
{
public:
    // How far one task has come, as the thread that runs the offload sees it.
    struct View
    {
        bool exists = false;
        bool writerEnded = false; // the writer stopped, and this task will never exist
        qint64 bytesCopied = 0;
        bool copied = false;
        bool verified = false;
        std::optional<CopierError> copyError;
        std::optional<CopierError> verifyError;
        friend bool operator==(const View &, const View &) = default;
    };

    // The files under way at once, from the start of their copy to the end of their handling; also the most copies
    // whose folders are flushed together.
    static constexpr qsizetype window = 16;

    // Opens the destination root (never creating it) and starts the stages. `userStop` ends the writer early; the
    // verifier and everything after it stop only through `stop()`.
    OffloadPipeline(const OffloadJob &job, CopyJournal *journal, std::stop_token userStop);
    OffloadPipeline(const OffloadPipeline &) = delete;
    OffloadPipeline &operator=(const OffloadPipeline &) = delete;
    ~OffloadPipeline();

    // The destination path still leads to the folder opened at the start, on the same file system.
    bool sameDestination() const;
    // The destination's name, as sentences show it.
    QString destinationName() const;

    // Waits until task `index` looks different from `seen`, or `stop` is requested; how it looks then.
    View wait(qsizetype index, const View &seen, std::stop_token stop = {});
    // Waits until the copied task `index` has been read back, matching or not.
    View waitForVerdict(qsizetype index);
    // How many tasks from `from` on are verified, in a row, now.
    qsizetype verifiedFrom(qsizetype from);
    // A task that exists.
    CopyTask &task(qsizetype index);
    // How many tasks exist.
    qsizetype taskCount();
    // The offload is done with task `index` and every one before it: the task is let go, and the writer may start
    // another file.
    void release(qsizetype index);
    // Held while copies take their final names and their folders are flushed: the writer makes no name meanwhile.
    [[nodiscard]] std::unique_lock<std::mutex> holdNames() { return std::unique_lock(m_naming); }
    // Stops the stages and waits for their jobs to end, without a bound; from then on only the caller touches the
    // tasks. A stage held by a device holds the caller with it, as the run that the end of the process leaves behind.
    void stop();

private:
    void write(std::stop_token stop);
    bool waitForRoom(qsizetype index, std::stop_token stop);
    void prepare(CopyTask &task, Descriptor &partial);
    bool createPartial(CopyTask &task, Descriptor &partial);
    std::optional<CopierError> copy(CopyTask &task, Descriptor &partial, std::stop_token stop);
    void makeRoom(CopyTask &task, Descriptor &partial, CopierError error, quint64 freedBefore, std::stop_token stop);
    bool removePartial(const CopyTask &task);
    std::variant<std::shared_ptr<const Descriptor>, int> openFolder(const QString &relative,
                                                                     QList<CreatedFolder> &created);
    std::shared_ptr<CopyTask> add(std::unique_ptr<CopyTask> task);
    void update(CopyTask &task, const std::function<void(CopyTask &)> &change);

    void verify(std::stop_token stop);
    std::optional<ReadBack::Readable> readable(CopyTask &task, int attempt, qint64 beyond, bool wait,
                                               std::stop_token stop);
    View viewOf(qsizetype index) const;

    const OffloadJob &m_job;
    CopyJournal *const m_journal;
    const std::stop_token m_userStop;
    std::shared_ptr<const Descriptor> m_root;
    dev_t m_rootDevice = 0;
    ino_t m_rootInode = 0;

    // Taken by the writer for every name it makes or removes, and by the run while copies take their final names and
    // their folders are flushed. A new name holds its folder in the kernel until the file system answers: were the
    // destination to stop answering right after a rename, the next file's create would otherwise hold the flush of
    // the renamed copies, and a copy with its final name would never be recorded.
    std::mutex m_naming;
    NameBook m_recordedNames; // the writer's alone
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::deque<std::shared_ptr<CopyTask>> m_tasks; // released ones are let go; a stage may still hold its own
    qsizetype m_released = 0;
    quint64 m_freed = 0; // released tasks that had left a file behind for the run to remove, freeing its room
    bool m_writerEnded = false;

    BufferPool m_blocks;
    ChunkHasher m_sourceHasher;
    ReadBack m_readBack;
    // The writer and the verifier, each on a thread of its own: the verifier waits for the writer's ranges, so the
    // writer must never wait behind it for a thread. Last: their jobs use everything above.
    DeviceWork m_stages;
};
