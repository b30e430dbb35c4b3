#pragma once

#include "engine/CopyTasks.h"
#include "engine/CopyVerifier.h"
#include "engine/CopyWriter.h"
#include "engine/DestinationRoot.h"
#include "engine/OffloadJob.h"
#include "platform/DeviceWork.h"

#include <stop_token>

class CopyJournal;

// The stages of an offload, each on a thread of its own so that the device, the card and the processor are all busy
// at once: the writer copies file after file into partial files, and the verifier reads each copy back from the
// device while the writer is already on the next. The thread that runs the offload follows the tasks in plan order
// and decides, alone, what becomes of each: what the user sees, when copies take their final names, which are
// recorded, and what a stop request or a vanished destination leaves undone.
class OffloadPipeline
{
public:
    // Opens the destination root (never creating it) and starts the stages. `userStop` ends the writer early; the
    // verifier and everything after it stop only through `stop()`.
    OffloadPipeline(const OffloadJob &job, CopyJournal *journal, std::stop_token userStop);
    OffloadPipeline(const OffloadPipeline &) = delete;
    OffloadPipeline &operator=(const OffloadPipeline &) = delete;
    ~OffloadPipeline();

    DestinationRoot &destination() { return m_destination; }
    CopyTasks &tasks() { return m_tasks; }
    // Stops the stages and waits for their jobs to end, without a bound; from then on only the caller touches the
    // tasks. A stage held by a device holds the caller with it, as the run that the end of the process leaves behind.
    void stop();

private:
    DestinationRoot m_destination;
    CopyTasks m_tasks;
    CopyWriter m_writer;
    CopyVerifier m_verifier;
    // The writer and the verifier, each on a thread of its own: the verifier waits for the writer's ranges, so the
    // writer must never wait behind it for a thread. Last: their jobs use everything above.
    DeviceWork m_stages;
};
