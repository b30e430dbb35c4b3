/*
 * Finds a media file's running time, trying the cheap sources first. Excluded extensions and stop
 * requests are turned away before the file is opened; then the durations known on opening are
 * tried, and packets are examined only if those yield nothing. The time limit and stop token go to
 * the input, and a failure comes back as no duration.
 */
#include "scanning/AVDurationReader.h"

#include "platform/Text.h"
#include "scanning/FileName.h"
#include "platform/MediaInput.h"

#include <QFile>

extern "C" {
#include <libavformat/avformat.h>
}

#include <cmath>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool isDuration(double seconds)
{
    // Infinity would pass the comparison alone, so it is ruled out separately.
    return std::isfinite(seconds) && seconds > 0;
}

// The running time of the opened media: the container's, else the longest stream's.
std::optional<double> knownDuration(const AVFormatContext *context)
{
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0) {
        // The container's duration is in units of 1/AV_TIME_BASE second: 2500000 gives 2.5
        // seconds.
        const double seconds = double(context->duration) / AV_TIME_BASE;
        return isDuration(seconds) ? std::optional(seconds) : std::nullopt;
    }
    std::optional<double> longest;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream *stream = context->streams[i];
        if (stream->duration == AV_NOPTS_VALUE || stream->duration <= 0 || stream->time_base.den == 0)
            continue;
        // Each stream counts in its own time base, so only seconds can be compared: 180000 ticks
        // of 1/90000 make 2 seconds, more than 48000 ticks of 1/48000, which make 1.
        const double seconds = double(stream->duration) * av_q2d(stream->time_base);
        if (isDuration(seconds) && (!longest || seconds > *longest))
            longest = seconds;
    }
    return longest;
}

// The file opened non-blocking, so that a device that stalls cannot hold a read past the deadline.
class OpenedMedia
{
public:
    OpenedMedia(const QString &path, std::chrono::milliseconds timeLimit, std::stop_token stop)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)),
          m_input(m_fd, path, timeLimit, std::move(stop))
    {
    }

    ~OpenedMedia()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    OpenedMedia(const OpenedMedia &) = delete;
    OpenedMedia &operator=(const OpenedMedia &) = delete;

    std::optional<double> duration()
    {
        AVFormatContext *context = m_input.context();
        if (!context)
            return std::nullopt;
        if (const std::optional<double> seconds = knownDuration(context))
            return seconds;
        // Some containers only know their length after a look at the packets.
        if (m_input.givesUp() || avformat_find_stream_info(context, nullptr) < 0)
            return std::nullopt;
        // The look at the packets may have filled in the fields that were unset before, so the
        // same context is asked again.
        return knownDuration(context);
    }

private:
    const int m_fd;   // first: the input reads through it, and goes before it is closed
    MediaInput m_input;
};

} // namespace

AVDurationReader::AVDurationReader(std::chrono::milliseconds timeout) : m_timeout(timeout) {}

const QSet<QString> &AVDurationReader::unreadableExtensions()
{
    static const QSet<QString> extensions{QStringLiteral("braw"), QStringLiteral("r3d"), QStringLiteral("crm"),
                                          QStringLiteral("ari"),  QStringLiteral("cine"), QStringLiteral("nev")};
    return extensions;
}

std::optional<double> AVDurationReader::readDuration(const QString &path, std::stop_token stop) const
{
    // The set holds lower-case extensions, so "R3D" must be lowercased to match.
    if (unreadableExtensions().contains(Text::lowercased(FileName::extension(path).toString())))
        return std::nullopt;
    // Must come before the token is moved into the media below.
    if (stop.stop_requested())
        return std::nullopt;
    OpenedMedia media(path, m_timeout, std::move(stop));
    return media.duration();
}
