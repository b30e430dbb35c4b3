#include "ui/main/thumbnails/DecoderThumbnailGenerator.h"

#include "decoding/ThumbnailDecoder.h"
#include "platform/Log.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Linux's I/O priority call, which the C library does not wrap.
constexpr int ioprioWhoProcess = 1; // a thread, by its id
constexpr int ioprioClassBestEffort = 2;
constexpr int ioprioClassShift = 13;

// Lowers the calling worker thread once: on Linux a thread's nice value and I/O priority are its own. The pool's
// threads serve only this generator and end when its queue is empty, so a lowered thread never runs other work.
void lowerThisThread()
{
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    const pid_t thread = pid_t(::syscall(SYS_gettid));
    // What it inherited from the thread that started it: the process's own.
    errno = 0;
    const int inherited = ::getpriority(PRIO_PROCESS, id_t(thread));
    if (errno == 0
        && ::setpriority(PRIO_PROCESS, id_t(thread), std::min(19, inherited + DecoderThumbnailGenerator::niceSteps))
               != 0)
        qCWarning(Log::app, "The thumbnail thread keeps its CPU priority: %s", std::strerror(errno));
    if (::syscall(SYS_ioprio_set, ioprioWhoProcess, thread,
                  (ioprioClassBestEffort << ioprioClassShift) | DecoderThumbnailGenerator::ioLevel) != 0)
        qCWarning(Log::app, "The thumbnail thread keeps its I/O priority: %s", std::strerror(errno));
}

} // namespace


DecoderThumbnailGenerator::DecoderThumbnailGenerator(int threads, DecodeLimits limits, QObject *parent,
                                                     Decode decode)
    : QObject(parent),
      m_limits(limits),
      m_decode(decode ? std::move(decode) : Decode(&ThumbnailDecoder::decode)),
      m_pool({QStringLiteral("thumbnails"), threads, lastWaitMsecs})
{
}

DecoderThumbnailGenerator::~DecoderThumbnailGenerator()
{
    for (Job &job : m_jobs)
        job.stop.request_stop();
    (void)m_pool.finish(QDeadlineTimer(lastWaitMsecs));
}

void DecoderThumbnailGenerator::generate(int requestID, const QString &path, int pixelSize, Done done)
{
    Job job;
    job.done = std::move(done);
    const std::stop_token stop = job.stop.get_token();
    m_jobs.insert(requestID, std::move(job));
    const DecodeLimits limits = m_limits;
    m_pool.run(
        this,
        [path, pixelSize, stop, limits, decode = m_decode] {
            lowerThisThread();
            QImage image = decode(path, pixelSize, stop, limits);
            return stop.stop_requested() ? QImage() : image;
        },
        [this, requestID](const QImage &image) { finish(requestID, image); });
}

void DecoderThumbnailGenerator::cancel(int requestID)
{
    const auto found = m_jobs.find(requestID);
    if (found != m_jobs.end())
        found->stop.request_stop();
}

void DecoderThumbnailGenerator::finish(int requestID, const QImage &image)
{
    Job job = m_jobs.take(requestID);
    if (job.done)
        job.done(image);
}
