#pragma once

#include "scanning/DurationReading.h"

#include <QSet>

#include <chrono>

// Reads durations with FFmpeg's libavformat. Each read is bounded by `timeout`: the deadline is checked by
// libavformat's interrupt callback and by our own reads from the file, so a file that stalls (a hung device, a pipe
// that never delivers) gives up at the deadline instead of holding a worker.
class AVDurationReader final : public DurationReading
{
public:
    explicit AVDurationReader(std::chrono::milliseconds timeout = std::chrono::seconds(3));

    std::optional<double> duration(const QString &path) const override;

    std::chrono::milliseconds timeout() const { return m_timeout; }

    // Camera raw video formats libavformat cannot parse: never opened at all.
    static const QSet<QString> &unreadableExtensions();

private:
    std::chrono::milliseconds m_timeout;
};
