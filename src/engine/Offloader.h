#pragma once

#include "engine/OffloadJob.h"
#include "engine/OffloadProgress.h"
#include "engine/OffloadSummary.h"
#include "scanning/ClipOrder.h"
#include "scanning/LedgerEntry.h"

#include <functional>
#include <stop_token>

class CopyJournal;

namespace Offloader {

using ProgressCallback = std::function<void(const OffloadProgress &)>;
using RecordCallback = std::function<void(const LedgerEntry &)>;

// Copies the job's plan: creates each folder below the destination root (never the root itself), finds a free final
// name, copies and verifies. Behind the scenes the next files are copied while earlier ones are read back, and the
// folders of several verified copies are flushed at once; what the callbacks see is still one file after the other.
// Every verified copy leaves through `record` once its final name is durable (its folder, and the parent of every
// folder created for it, flushed), before that file's closing progress call. A failed file is described in the
// summary and the run goes on; a destination that is no longer the file system it was at the start fails the file at
// hand and ends the run. Both callbacks run on the calling thread, one at a time and in order; the run keeps no state.
// A stop request is honoured between files and inside a copy, until a file's verification begins; whatever the run
// had done ahead for the files after is undone, so a cancelled run leaves neither partial nor unrecorded copies.
// With a `journal`, every partial file is noted there before it is created, every verified copy before it takes its
// final name, and every copy given up once its partial file is gone.
OffloadSummary run(const OffloadJob &job, const ProgressCallback &progress, const RecordCallback &record,
                   std::stop_token stop = {}, CopyJournal *journal = nullptr);

} // namespace Offloader
