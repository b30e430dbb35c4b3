#include "ui/main/thumbnails/DecoderThumbnailGenerator.h"

#include "decoding/ThumbnailDecoder.h"


DecoderThumbnailGenerator::DecoderThumbnailGenerator(int threads, DecodeLimits limits, QObject *parent)
    : QObject(parent), m_limits(limits), m_pool({QStringLiteral("thumbnails"), threads, lastWaitMsecs})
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
        [path, pixelSize, stop, limits] {
            QImage image = ThumbnailDecoder::decode(path, pixelSize, stop, limits);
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
