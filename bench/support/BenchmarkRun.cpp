#include "support/BenchmarkRun.h"

#include "platform/ProcessEnd.h"

#include <benchmark/benchmark.h>

#include <QDeadlineTimer>
#include <QList>
#include <QTemporaryDir>

#include <cstdio>

namespace BenchmarkRun {
namespace {

// Far more than any background job of a benchmark takes, and bounded for one that hangs.
constexpr int backgroundWaitMsecs = 30000;

// Made once and never freed: the end runs no destructor.
QList<QTemporaryDir *> &folders()
{
    static auto *const list = new QList<QTemporaryDir *>;
    return *list;
}

} // namespace

void runAndLeave(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        ProcessEnd::leaveNow(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (ProcessEnd::waitForBackgroundWork(QDeadlineTimer(backgroundWaitMsecs))) {
        for (QTemporaryDir *folder : folders())
            folder->remove();
    } else {
        std::fprintf(stderr, "%d background job(s) still running %d s after the last benchmark; leaving without them\n",
                     ProcessEnd::runningJobs(), backgroundWaitMsecs / 1000);
    }
    ProcessEnd::leaveNow(0);
}

void removeAtEnd(QTemporaryDir &folder)
{
    folders().append(&folder);
}

} // namespace BenchmarkRun
