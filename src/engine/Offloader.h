#pragma once

#include "engine/OffloadJob.h"
#include "engine/OffloadProgress.h"
#include "engine/OffloadSummary.h"
#include "scanning/ClipOrder.h"
#include "scanning/LedgerEntry.h"

#include <functional>
#include <stop_token>

namespace Offloader {

using ProgressCallback = std::function<void(const OffloadProgress &)>;
using RecordCallback = std::function<void(const LedgerEntry &)>;

// Copies the job's plan one file after the other: creates each folder, finds a free final name, copies and verifies.
// Every verified copy leaves through `record` before that file's closing progress call; a failed file is described
// in the summary and the run goes on. Both callbacks run on the calling thread, one at a time and in order; the run
// keeps no state. A stop request is honoured between files and inside the copy, until a file's verification begins.
OffloadSummary run(const OffloadJob &job, const ProgressCallback &progress, const RecordCallback &record,
                   std::stop_token stop = {});

} // namespace Offloader
