#pragma once

#include "decoding/DecodeLimits.h"
#include "platform/DeviceWork.h"
#include "ui/main/thumbnails/ThumbnailGenerator.h"

#include <QHash>
#include <QObject>

#include <memory>
#include <stop_token>

// Makes pictures with Orvel's decoders on worker threads of its own and hands each back to the main thread. Its
// destructor stops what runs and waits a moment for it; a decode stuck on a card that stopped answering is left
// behind, holding nothing of the generator.
class DecoderThumbnailGenerator final : public QObject, public ThumbnailGenerator
{
    Q_OBJECT

public:
    explicit DecoderThumbnailGenerator(int threads = 4, DecodeLimits limits = {}, QObject *parent = nullptr);
    ~DecoderThumbnailGenerator() override;

    void generate(int requestID, const QString &path, int pixelSize, Done done) override;
    void cancel(int requestID) override;

private:
    void finish(int requestID, const QImage &image);

    struct Job
    {
        std::stop_source stop;
        Done done;
    };

    static constexpr int lastWaitMsecs = 500;
    DecodeLimits m_limits;
    QHash<int, Job> m_jobs;
    DeviceWork m_pool; // last: its answers reach the members above only while they exist
};
