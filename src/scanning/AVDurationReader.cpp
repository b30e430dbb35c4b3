#include "scanning/AVDurationReader.h"

#include "platform/Text.h"
#include "scanning/FileName.h"

#include <QFile>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cerrno>
#include <cmath>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int ioBufferSize = 64 * 1024;
// The longest wait for data between two looks at the stop request.
constexpr qint64 stopCheckMilliseconds = 100;

// A clock that keeps counting while the computer sleeps, so a read started before a suspend still ends on time.
qint64 continuousMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The file as libavformat sees it: our descriptor, opened non-blocking, the moment the read must give up, and the
// caller's request to stop.
struct Source
{
    int fd = -1;
    qint64 deadline = 0;
    std::stop_token stop;

    qint64 millisecondsLeft() const { return deadline - continuousMilliseconds(); }
    bool givesUp() const { return stop.stop_requested() || millisecondsLeft() <= 0; }
};

int interruptRequested(void *opaque)
{
    return static_cast<const Source *>(opaque)->givesUp() ? 1 : 0;
}

int readPacket(void *opaque, uint8_t *buffer, int size)
{
    const auto *source = static_cast<const Source *>(opaque);
    for (;;) {
        if (source->givesUp())
            return AVERROR_EXIT;
        const ssize_t n = ::read(source->fd, buffer, size_t(size));
        if (n > 0)
            return int(n);
        if (n == 0)
            return AVERROR_EOF;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return AVERROR(errno);
        // Nothing to read yet (a pipe or device that stalls): wait for data, but never past the deadline, and look at
        // the stop request now and then.
        pollfd wanted{source->fd, POLLIN, 0};
        ::poll(&wanted, 1, int(std::clamp<qint64>(source->millisecondsLeft(), 0, stopCheckMilliseconds)));
    }
}

int64_t seekPacket(void *opaque, int64_t offset, int whence)
{
    const auto *source = static_cast<const Source *>(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat info {};
        if (::fstat(source->fd, &info) != 0 || !S_ISREG(info.st_mode))
            return AVERROR(ENOSYS);
        return info.st_size;
    }
    const off_t position = ::lseek(source->fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return position < 0 ? AVERROR(errno) : int64_t(position);
}

// A file on a card may be a playlist or script in disguise (HLS, concat) that names other files or network
// addresses; nothing but the file itself is ever opened.
int refuseNestedOpen(AVFormatContext *, AVIOContext **, const char *, int, AVDictionary **)
{
    return AVERROR(EPERM);
}

bool isDuration(double seconds)
{
    return std::isfinite(seconds) && seconds > 0;
}

// The running time of the opened media: the container's, else the longest stream's.
std::optional<double> knownDuration(const AVFormatContext *context)
{
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0) {
        const double seconds = double(context->duration) / AV_TIME_BASE;
        return isDuration(seconds) ? std::optional(seconds) : std::nullopt;
    }
    std::optional<double> longest;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream *stream = context->streams[i];
        if (stream->duration == AV_NOPTS_VALUE || stream->duration <= 0 || stream->time_base.den == 0)
            continue;
        const double seconds = double(stream->duration) * av_q2d(stream->time_base);
        if (isDuration(seconds) && (!longest || seconds > *longest))
            longest = seconds;
    }
    return longest;
}

class OpenedMedia
{
public:
    OpenedMedia(const QString &path, qint64 deadline, std::stop_token stop)
    {
        m_source.deadline = deadline;
        m_source.stop = std::move(stop);
        m_source.fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (m_source.fd < 0)
            return;
        struct stat info {};
        const bool seekable = ::fstat(m_source.fd, &info) == 0 && S_ISREG(info.st_mode);
        auto *buffer = static_cast<unsigned char *>(av_malloc(ioBufferSize));
        if (!buffer)
            return;
        m_io = avio_alloc_context(buffer, ioBufferSize, 0, &m_source, readPacket, nullptr,
                                  seekable ? seekPacket : nullptr);
        if (!m_io) {
            av_free(buffer);
            return;
        }
        m_context = avformat_alloc_context();
        if (!m_context)
            return;
        m_context->pb = m_io;
        m_context->flags |= AVFMT_FLAG_CUSTOM_IO;
        m_context->interrupt_callback = {interruptRequested, &m_source};
        m_context->io_open = refuseNestedOpen;
        // The name lets libavformat weigh the extension when it guesses the format.
        if (avformat_open_input(&m_context, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
            m_context = nullptr; // freed by libavformat on failure
    }

    ~OpenedMedia()
    {
        if (m_context)
            avformat_close_input(&m_context);
        if (m_io) {
            av_freep(&m_io->buffer);
            avio_context_free(&m_io);
        }
        if (m_source.fd >= 0)
            ::close(m_source.fd);
    }

    OpenedMedia(const OpenedMedia &) = delete;
    OpenedMedia &operator=(const OpenedMedia &) = delete;

    std::optional<double> duration()
    {
        if (!m_context)
            return std::nullopt;
        if (const std::optional<double> seconds = knownDuration(m_context))
            return seconds;
        // Some containers only know their length after a look at the packets.
        if (m_source.givesUp() || avformat_find_stream_info(m_context, nullptr) < 0)
            return std::nullopt;
        return knownDuration(m_context);
    }

private:
    Source m_source;
    AVIOContext *m_io = nullptr;
    AVFormatContext *m_context = nullptr;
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
    if (unreadableExtensions().contains(Text::lowercased(FileName::extension(path).toString())))
        return std::nullopt;
    if (stop.stop_requested())
        return std::nullopt;
    OpenedMedia media(path, continuousMilliseconds() + m_timeout.count(), std::move(stop));
    return media.duration();
}
