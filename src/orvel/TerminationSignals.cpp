/*
 * Carries SIGTERM, SIGINT and SIGHUP from the handler into the event loop through a socket pair.
 * The handler writes the signal's number to signalPipe[0]; a notifier on signalPipe[1] runs
 * readSignal(), which emits received() for each byte. The pair is process-wide, so an object
 * created while it is open gets no notifier, and its destructor leaves the handlers alone.
 */
#include "orvel/TerminationSignals.h"

#include "platform/Log.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The write end is read by the handler; it is the one thing a signal handler can reach.
int signalPipe[2] = {-1, -1};
constexpr int handledSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void onTerminationSignal(int signalNumber)
{
    // write() may change errno, and the interrupted code may be about to read its own value.
    const int saved = errno;
    const char byte = char(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
    errno = saved;
}

void setHandler(int signalNumber, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    if (signalPipe[0] >= 0)
        return;
    // Non-blocking at both ends: a full buffer cannot stall the handler, and the loop in
    // readSignal() ends once the pair is empty.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) {
        qCWarning(Log::app, "Cannot watch for termination signals: %s", std::strerror(errno));
        signalPipe[0] = signalPipe[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
    for (const int signalNumber : handledSignals)
        setHandler(signalNumber, onTerminationSignal);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    // Default handling returns before the descriptors close, so a later signal does not write to a
    // closed or reused descriptor.
    for (const int signalNumber : handledSignals)
        setHandler(signalNumber, SIG_DFL);
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void TerminationSignals::readSignal()
{
    char byte = 0;
    while (::read(signalPipe[1], &byte, 1) == 1) {
        qCInfo(Log::app, "Received signal %d: quitting", int(byte));
        Q_EMIT received(int(byte));
    }
}
