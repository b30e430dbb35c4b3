#pragma once

#include "engine/BufferPool.h"
#include "engine/ChunkHasher.h"
#include "engine/CopyTask.h"
#include "engine/NameBook.h"
#include "engine/OffloadJob.h"

#include <optional>
#include <stop_token>

class CopyJournal;
class CopyTasks;
class DestinationRoot;

// The writer of an offload's pipeline: copies file after file of the plan into partial files below the destination,
// its source hashed on the hasher's thread, and hands each task on as its ranges reach the device. It never starts a
// file beyond the tasks' window, and nothing at all once the destination is not the one the offload began with.
class CopyWriter
{
public:
    // `userStop` ends the writing early.
    CopyWriter(const OffloadJob &job, CopyJournal *journal, std::stop_token userStop, DestinationRoot &destination,
               CopyTasks &tasks);

    // Writes the plan until its end, `userStop` or `stop`.
    void run(std::stop_token stop);

private:
    void prepare(CopyTask &task, Descriptor &partial);
    bool createPartial(CopyTask &task, Descriptor &partial);
    std::optional<CopierError> copy(CopyTask &task, Descriptor &partial, std::stop_token stop);
    void makeRoom(CopyTask &task, Descriptor &partial, CopierError error, quint64 freedBefore, std::stop_token stop);
    bool removePartial(const CopyTask &task);

    const OffloadJob &m_job;
    CopyJournal *const m_journal;
    const std::stop_token m_userStop;
    DestinationRoot &m_destination;
    CopyTasks &m_tasks;
    NameBook m_recordedNames;
    BufferPool m_blocks;
    ChunkHasher m_sourceHasher;
};
