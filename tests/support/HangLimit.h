#pragma once

#include <QTest>

#include <cstdio>
#include <source_location>

// How long a test waits for an event before it calls the wait a hang. A limit never measures speed (benchmarks do):
// it is far past what a loaded machine takes (a disk flushing, load 80+, a second Orvel and other cards beside the
// test, ThreadSanitizer), so that a test that passes passes every time, and only ends a wait that would never end.
namespace HangLimit {

// A window shown or moved, a signal, a scan, a mount, a child program's line or end, a job of the background.
inline constexpr int msecs = 120000;
// A run that copies a card's files to their end, and everything that waits behind one.
inline constexpr int copyMsecs = 300000;

} // namespace HangLimit

// Waits on the event loop until `arrived` holds; false after `limitMsecs`, having said on the test's output where the
// wait gave up (the assertion around it names the step it was at).
template <typename Predicate>
[[nodiscard]] bool waitUntil(Predicate arrived, int limitMsecs = HangLimit::msecs,
                             std::source_location where = std::source_location::current())
{
    if (QTest::qWaitFor(arrived, limitMsecs))
        return true;
    std::fprintf(stderr, "%s:%u: still waiting after %d s; ended as a hang\n", where.file_name(),
                 unsigned(where.line()), limitMsecs / 1000);
    std::fflush(stderr);
    return false;
}
