#pragma once

#include "decoding/DecodeLimits.h"
#include "platform/DeviceWork.h"
#include "ui/main/thumbnails/ThumbnailGenerator.h"

#include <QHash>
#include <QImage>
#include <QObject>

#include <functional>
#include <memory>
#include <stop_token>

// Makes pictures with Orvel's decoders on worker threads of its own and hands each back to the main thread. Its
// destructor stops what runs and waits a moment for it; a decode stuck on a card that stopped answering is left
// behind, holding nothing of the generator.
//
// A picture is never worth slowing a copy for: its threads run below the application's other work, at a lower CPU
// priority (nice, relative to the process) and at the lowest best-effort I/O priority. They still use every moment
// the copy and the window leave, so the pictures keep coming; only when both want the processor or the disk at once
// does the copy go first.
class DecoderThumbnailGenerator final : public QObject, public ThumbnailGenerator
{
    Q_OBJECT

public:
    // What makes one picture, on a worker thread: Orvel's decoders unless a test gives its own.
    using Decode = std::function<QImage(const QString &path, int pixelSize, std::stop_token stop,
                                        const DecodeLimits &limits)>;
    // How far below the process's own CPU priority the workers run (nice steps), and their I/O priority level in the
    // best-effort class (0 highest, 7 lowest).
    static constexpr int niceSteps = 4;
    static constexpr int ioLevel = 7;

    explicit DecoderThumbnailGenerator(int threads = 4, DecodeLimits limits = {}, QObject *parent = nullptr,
                                       Decode decode = {});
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
    Decode m_decode;
    QHash<int, Job> m_jobs;
    DeviceWork m_pool; // last: its answers reach the members above only while they exist
};
