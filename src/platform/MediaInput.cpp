#include "platform/MediaInput.h"

#include <QFile>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cerrno>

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

} // namespace

// The file as libavformat sees it: the descriptor, the moment the reads must give up, and the caller's request to stop.
struct MediaInput::Source
{
    int fd = -1;
    qint64 deadline = 0;
    std::stop_token stop;

    qint64 millisecondsLeft() const { return deadline - continuousMilliseconds(); }
    bool givesUp() const { return stop.stop_requested() || millisecondsLeft() <= 0; }
};

namespace {

using Source = MediaInput::Source;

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

int refuseNestedOpen(AVFormatContext *, AVIOContext **, const char *, int, AVDictionary **)
{
    return AVERROR(EPERM);
}

} // namespace

MediaInput::MediaInput(int fd, const QString &name, std::chrono::milliseconds timeLimit, std::stop_token stop,
                       const Options &options)
    : m_source(std::make_unique<Source>(Source{fd, continuousMilliseconds() + timeLimit.count(), std::move(stop)}))
{
    if (fd < 0)
        return;
    struct stat info {};
    const bool seekable = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    auto *buffer = static_cast<unsigned char *>(av_malloc(ioBufferSize));
    if (!buffer)
        return;
    m_io = avio_alloc_context(buffer, ioBufferSize, 0, m_source.get(), readPacket, nullptr,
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
    m_context->interrupt_callback = {interruptRequested, m_source.get()};
    m_context->io_open = refuseNestedOpen;
    // Some demuxers open their addresses without io_open (a session description opens RTP and UDP sockets): no
    // protocol is allowed at all, the file comes through our own reads.
    m_context->protocol_whitelist = av_strdup("none");
    if (options.formats)
        m_context->format_whitelist = av_strdup(options.formats);
    if (options.probeBytes > 0)
        m_context->probesize = options.probeBytes;
    if (options.analyzeMicroseconds > 0)
        m_context->max_analyze_duration = options.analyzeMicroseconds;
    if (avformat_open_input(&m_context, QFile::encodeName(name).constData(), nullptr, nullptr) < 0)
        m_context = nullptr; // freed by libavformat on failure
}

MediaInput::MediaInput(int fd, const QString &name, std::chrono::milliseconds timeLimit, std::stop_token stop)
    : MediaInput(fd, name, timeLimit, std::move(stop), Options())
{
}

MediaInput::~MediaInput()
{
    if (m_context)
        avformat_close_input(&m_context);
    if (m_io) {
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
}

bool MediaInput::givesUp() const
{
    return m_source->givesUp();
}
