/*
 * Decodes thumbnails on a thread pool of its own and returns each result through the event loop of
 * the object's thread. generate() files a job under its request ID, a worker decodes and posts
 * finish(), and finish() removes the job and calls its callback. Workers never touch m_jobs; they
 * hold only a copy of the job's stop token.
 */
#include "ui/main/DecoderThumbnailGenerator.h"

#include "decoding/ThumbnailDecoder.h"


DecoderThumbnailGenerator::DecoderThumbnailGenerator(int threads, DecodeLimits limits, QObject *parent)
    : QObject(parent), m_limits(limits)
{
    m_pool.setMaxThreadCount(threads);
    m_pool.setObjectName(QStringLiteral("thumbnails"));
}

DecoderThumbnailGenerator::~DecoderThumbnailGenerator()
{
    for (Job &job : m_jobs)
        job.stop.request_stop();
    // Drops the jobs still queued, so the wait covers only those already running.
    m_pool.clear();
    m_pool.waitForDone();
}

void DecoderThumbnailGenerator::generate(int requestID, const QString &path, int pixelSize, Done done)
{
    Job job;
    job.done = std::move(done);
    const std::stop_token stop = job.stop.get_token();
    m_jobs.insert(requestID, std::move(job));
    const DecodeLimits limits = m_limits;
    // The destructor waits for every worker, so `this` outlives them; a posted answer that arrives after it is
    // dropped by Qt together with the object.
    m_pool.start([this, requestID, path, pixelSize, stop, limits] {
        QImage image = ThumbnailDecoder::decode(path, pixelSize, stop, limits);
        if (stop.stop_requested())
            image = QImage();
        QMetaObject::invokeMethod(
            this, [this, requestID, image] { finish(requestID, image); }, Qt::QueuedConnection);
    });
}

void DecoderThumbnailGenerator::cancel(int requestID)
{
    // The job stays in the map: its callback still runs, with a null image if the worker sees the
    // stop.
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
