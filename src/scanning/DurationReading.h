#pragma once

#include <QString>

#include <chrono>
#include <optional>
#include <stop_token>

// Reads how long one media file runs. Every failure (unreadable, unknown format, too slow, stopped) is simply no
// duration. Implementations are called from several threads at once.
class DurationReading
{
public:
    virtual ~DurationReading() = default;

    // Seconds, always finite and greater than zero when present. Gives up soon after `stop` is requested or the time
    // limit has passed, except while the system itself holds the read (a dead device can keep a read of a regular
    // file inside the kernel for ever): callers that must not hang abandon such a read (see DurationScanner).
    std::optional<double> duration(const QString &path, std::stop_token stop = {}) const
    {
        return readDuration(path, std::move(stop));
    }

    // How long one read may take before it gives up by itself.
    virtual std::chrono::milliseconds timeLimit() const = 0;

private:
    virtual std::optional<double> readDuration(const QString &path, std::stop_token stop) const = 0;
};
