// Installs the crash handler into the folder given, then dies the way the second argument says: "segv" (a write
// through a null pointer), "raise" (SIGSEGV sent to itself), "abort", "overflow" (unbounded recursion on the main
// thread) or "none" (a clean exit).
#include "platform/CrashHandler.h"

#include <QString>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

volatile int sink = 0;
// Far deeper than any stack: the recursion ends only by overflowing it.
volatile int depthLimit = 1 << 30;

[[gnu::noinline]] int recurse(int depth)
{
    volatile char frame[4096];
    frame[0] = char(depth);
    if (depth >= depthLimit)
        return frame[0];
    return recurse(depth + 1) + frame[0];
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3)
        return 2;
    const Expected<void> installed = CrashHandler::install(
        {QString::fromLocal8Bit(argv[1]), QStringLiteral("9.8"), QStringLiteral("76"), QStringLiteral("Test System")});
    if (!installed) {
        std::fprintf(stderr, "%s\n", qPrintable(installed.error()));
        return 3;
    }
    if (std::strcmp(argv[2], "segv") == 0) {
        volatile int *nowhere = nullptr;
        *nowhere = 1;
    } else if (std::strcmp(argv[2], "raise") == 0) {
        std::raise(SIGSEGV);
    } else if (std::strcmp(argv[2], "abort") == 0) {
        std::abort();
    } else if (std::strcmp(argv[2], "overflow") == 0) {
        sink = recurse(0);
    }
    return 0;
}
