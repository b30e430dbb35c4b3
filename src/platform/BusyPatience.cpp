/*
 * Sleeps between two tries at an unmount, cut short by a stop request.
 */
#include "platform/BusyPatience.h"

#include <condition_variable>
#include <mutex>

namespace {

constexpr std::chrono::milliseconds askAgainAfter{100};

} // namespace

void BusyPatience::pause() const
{
    std::mutex mutex;
    std::condition_variable_any stopped; // woken by the stop request alone
    std::unique_lock lock(mutex);
    // The predicate stays false, so a stray wakeup resumes the wait.
    stopped.wait_for(lock, stop, askAgainAfter, [] { return false; });
}
