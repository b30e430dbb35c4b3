#pragma once

#include "platform/Expected.h"

#include <QString>

// Leaves a crash report behind when the process dies of a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT,
// SIGTRAP), so that the next start can offer to send it.
//
// Everything the handler needs is made ready at install time: the folder is opened and its descriptor kept, the header
// text is formatted, the unwinder is loaded, and an alternate signal stack lets the main thread report a stack
// overflow. The handler itself calls only async-signal-safe functions: it creates "Orvel-<UTC time>-<pid>.crash" in
// the folder with openat(), writes the header, the signal and the faulting address, then the backtrace straight to
// the descriptor (backtrace_symbols_fd), and lets the signal end the process as it would have.
namespace CrashHandler {

struct Options
{
    QString directory;  // where crash reports go; created when missing
    QString appVersion;
    QString build;
    QString system;     // the running system, as the report names it
};

// ~/.local/state/Orvel/crashes (XDG_STATE_HOME honoured).
QString defaultDirectory();

// Installs the handler for the whole process. A second install replaces the first one's folder and header.
[[nodiscard]] Expected<void> install(const Options &options);
// Puts the default actions back and closes the folder.
void uninstall();

} // namespace CrashHandler
