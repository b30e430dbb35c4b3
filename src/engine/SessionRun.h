#pragma once

#include "engine/OffloadJob.h"
#include "engine/OffloadSummary.h"
#include "engine/RunAnswers.h"

#include <functional>
#include <memory>
#include <stop_token>

class Ledger;

// One session's offload, on the pool thread that calls it. Every copy is noted in the ledger's journal while it is
// under way, so a run killed at any instant can be finished or cleaned up by the next. Records go straight to the
// ledger, which is safe from any thread and writes on its own, and the run waits until they are on disk before it
// ends. What the session shows is handed to the main thread as answers, which keep their order, so progress, verified
// copies and the end arrive as the offloader made them, a few at a time when the window is slower than the run (see
// RunAnswers). The copy never waits for the main thread.
namespace SessionRun {

// Hears the end on the main thread, behind every answer, so that what the answers touch still exists. It is let go
// there, after the ledger, not in whatever order the run's thread unwinds: what it holds goes last.
using Ended = std::function<void(const OffloadSummary &summary)>;

// Finds the names the ledger already gave below the job's destination, then copies the job.
void run(OffloadJob job, std::shared_ptr<Ledger> ledger, std::stop_token stop, RunAnswers::Apply answered,
         Ended ended);

} // namespace SessionRun
