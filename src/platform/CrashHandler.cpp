#include "platform/CrashHandler.h"

#include "platform/CivilDate.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::array fatalSignals{SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
constexpr std::size_t headerCapacity = 2048;
constexpr std::size_t alternateStackBytes = 256 * 1024;
constexpr int maxFrames = 128;

// What the handler reads. A signal handler can reach nothing but process-wide state; it is written only by install()
// and uninstall() on the main thread, before the handlers are set and after they are removed.
struct Prepared
{
    int directory = -1;
    char header[headerCapacity] = {};
    std::size_t headerLength = 0;
};
Prepared prepared;
volatile sig_atomic_t handling = 0;
char *alternateStack = nullptr;

void writeAll(int fd, const char *bytes, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes += written;
        length -= std::size_t(written);
    }
}

// Digits of `value` in `base`, at least `width` of them, into `out` (which holds 32); returns the length.
std::size_t formatNumber(unsigned long long value, unsigned base, std::size_t width, char *out)
{
    char reversed[32];
    std::size_t length = 0;
    do {
        reversed[length++] = "0123456789abcdef"[value % base];
        value /= base;
    } while (value > 0 && length < sizeof reversed);
    while (length < width && length < sizeof reversed)
        reversed[length++] = '0';
    for (std::size_t i = 0; i < length; ++i)
        out[i] = reversed[length - 1 - i];
    out[length] = '\0';
    return length;
}

// Appends to a fixed buffer; stops quietly when it is full.
struct Buffer
{
    char text[256] = {};
    std::size_t length = 0;

    void add(const char *piece)
    {
        while (*piece && length + 1 < sizeof text)
            text[length++] = *piece++;
        text[length] = '\0';
    }
    void addNumber(unsigned long long value, unsigned base = 10, std::size_t width = 0)
    {
        char digits[33];
        formatNumber(value, base, width, digits);
        add(digits);
    }
};

// "2026-12-14", then `between`, then "12-45-01" or "12:45:01" with `timeSeparator`.
void addTime(Buffer &buffer, const struct timespec &now, const char *between, const char *timeSeparator)
{
    const long long seconds = now.tv_sec;
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    const CivilDate date = CivilDate::ofDays(days);
    buffer.addNumber((unsigned long long)(date.year < 0 ? 0 : date.year), 10, 4);
    buffer.add("-");
    buffer.addNumber(date.month, 10, 2);
    buffer.add("-");
    buffer.addNumber(date.day, 10, 2);
    buffer.add(between);
    buffer.addNumber((unsigned long long)(rest / 3600), 10, 2);
    buffer.add(timeSeparator);
    buffer.addNumber((unsigned long long)(rest / 60 % 60), 10, 2);
    buffer.add(timeSeparator);
    buffer.addNumber((unsigned long long)(rest % 60), 10, 2);
}

const char *signalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    case SIGTRAP: return "SIGTRAP";
    default: return "signal";
    }
}

bool hasFaultAddress(int signalNumber)
{
    return signalNumber == SIGSEGV || signalNumber == SIGBUS || signalNumber == SIGILL || signalNumber == SIGFPE;
}

void writeReport(int signalNumber, const siginfo_t *info)
{
    struct timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);

    Buffer name;
    name.add("Orvel-");
    addTime(name, now, "-", "");
    name.add("-");
    name.addNumber((unsigned long long)::getpid());
    name.add(".crash");

    const int fd = ::openat(prepared.directory, name.text, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    writeAll(fd, prepared.header, prepared.headerLength);

    Buffer facts;
    facts.add("Crashed: ");
    addTime(facts, now, "T", ":");
    facts.add("Z\nSignal: ");
    facts.addNumber((unsigned long long)signalNumber);
    facts.add(" (");
    facts.add(signalName(signalNumber));
    facts.add(")\n");
    // A signal sent by kill() carries the sender, not an address.
    if (info && info->si_code > 0 && hasFaultAddress(signalNumber)) {
        facts.add("Address: 0x");
        facts.addNumber((unsigned long long)(uintptr_t)info->si_addr, 16);
        facts.add("\n");
    }
    facts.add("\nBacktrace:\n");
    writeAll(fd, facts.text, facts.length);

    void *frames[maxFrames];
    const int count = ::backtrace(frames, maxFrames);
    ::backtrace_symbols_fd(frames, count, fd);
    ::fsync(fd);
    ::close(fd);
}

extern "C" void onFatalSignal(int signalNumber, siginfo_t *info, void *)
{
    const int saved = errno;
    // A fault inside the handler, or a second thread crashing at once, finds the default action already back
    // (SA_RESETHAND) or waits blocked; only the first writes.
    if (!handling) {
        handling = 1;
        if (prepared.directory >= 0)
            writeReport(signalNumber, info);
    }
    errno = saved;
    // The default action is back: a fault repeats at its instruction and ends the process; a raised signal is
    // raised again, pending until this handler returns.
    if (info == nullptr || info->si_code <= 0 || !hasFaultAddress(signalNumber))
        ::raise(signalNumber);
}

void setDefaultActions()
{
    for (const int signalNumber : fatalSignals) {
        struct sigaction action = {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        ::sigaction(signalNumber, &action, nullptr);
    }
}

} // namespace

namespace CrashHandler {

QString defaultDirectory()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/Orvel/crashes");
}

Expected<void> install(const Options &options)
{
    uninstall();
    if (!QDir().mkpath(options.directory))
        return Failure{QStringLiteral("Couldn’t create the folder for crash reports.")};
    const QByteArray path = QFile::encodeName(options.directory);
    // Reports name the program's files and the user's: for the user's eyes only.
    ::chmod(path.constData(), 0700);
    const int directory = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0)
        return Failure{QStringLiteral("Couldn’t open the folder for crash reports: ")
                       + QString::fromLocal8Bit(std::strerror(errno))};

    const QByteArray header = (QStringLiteral("Orvel ") + options.appVersion + QStringLiteral(" (build ")
                               + options.build + QStringLiteral(")\nSystem: ") + options.system
                               + QStringLiteral("\nLaunched: ")
                               + QDateTime::currentDateTimeUtc().toString(Qt::ISODate)
                               + QStringLiteral("\nProcess: ") + QString::number(::getpid()) + u'\n')
                                  .toUtf8()
                                  .left(qsizetype(headerCapacity));
    std::memcpy(prepared.header, header.constData(), std::size_t(header.size()));
    prepared.headerLength = std::size_t(header.size());
    prepared.directory = directory;
    handling = 0;

    // The first call loads the unwinder (it allocates); in the handler it must already be there.
    void *frame[1];
    (void)::backtrace(frame, 1);

    if (!alternateStack)
        alternateStack = new char[alternateStackBytes];
    stack_t stack = {};
    stack.ss_sp = alternateStack;
    stack.ss_size = alternateStackBytes;
    ::sigaltstack(&stack, nullptr);

    for (const int signalNumber : fatalSignals) {
        struct sigaction action = {};
        action.sa_sigaction = onFatalSignal;
        sigemptyset(&action.sa_mask);
        for (const int other : fatalSignals)
            sigaddset(&action.sa_mask, other);
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
        ::sigaction(signalNumber, &action, nullptr);
    }
    return {};
}

void uninstall()
{
    setDefaultActions();
    if (prepared.directory >= 0)
        ::close(prepared.directory);
    prepared.directory = -1;
    prepared.headerLength = 0;
}

} // namespace CrashHandler
