#pragma once

#include "scanning/DurationReading.h"

#include <QSet>

#include <chrono>

// Reads durations with FFmpeg's libavformat. Each read is bounded by `timeout` and can be stopped: the deadline and the
// stop request are checked by libavformat's interrupt callback and between our own waits for data, so a source that
// stalls without blocking (a pipe or device opened non-blocking that never delivers) gives up in time. A read of a
// regular file on a device that hangs blocks inside the kernel, where neither reaches it: DurationScanner abandons
// such a read.
class AVDurationReader final : public DurationReading
{
public:
    explicit AVDurationReader(std::chrono::milliseconds timeout = std::chrono::seconds(3));

    std::chrono::milliseconds timeout() const { return m_timeout; }
    std::chrono::milliseconds timeLimit() const override { return m_timeout; }

    // Camera raw video formats libavformat cannot parse: never opened at all.
    static const QSet<QString> &unreadableExtensions();

private:
    std::optional<double> readDuration(const QString &path, std::stop_token stop) const override;

    std::chrono::milliseconds m_timeout;
};
