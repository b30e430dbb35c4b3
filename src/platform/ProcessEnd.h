#pragma once

#include <QDeadlineTimer>

// The end of a process whose background threads may outlive what it made. A thread whose job has ended still runs a
// few instructions of its own (its pool's bookkeeping, then the thread-local data Qt keeps for it as it exits), and a
// thread hung on a dead device runs on for good. Destroying the application and the libraries' statics under either
// frees what they still read: a crash at exit, long after the work itself went right. So a program waits for its
// background work within a bound, and then leaves without running any destructor at all.
namespace ProcessEnd {

// Waits until no background work runs, or until the deadline: the device work of every pool, and the jobs of Qt's
// global thread pool. True when nothing runs any more.
[[nodiscard]] bool waitForBackgroundWork(QDeadlineTimer deadline);

// Jobs of either kind running now.
int runningJobs();

// Leaves the process with `status` at once, once what the C and C++ libraries still buffer for stdout and stderr is
// written: no destructor and no exit handler runs, so nothing is freed under a thread still running.
[[noreturn]] void leaveNow(int status);

} // namespace ProcessEnd
