#pragma once

#include <QString>

#include <optional>

// Reads how long one media file runs. Every failure (unreadable, unknown format, too slow) is simply no duration.
// Implementations are called from several threads at once.
class DurationReading
{
public:
    virtual ~DurationReading() = default;
    // Seconds, always finite and greater than zero when present.
    virtual std::optional<double> duration(const QString &path) const = 0;
};
