/*
 * Makes a thumbnail from one key frame of a video, using FFmpeg. A regular file is opened and
 * wrapped in a time-limited input, the best video stream gets a decoder, and the input seeks to a
 * moment near the start. Packets are then fed in until a frame comes out, which is scaled to its
 * display shape and turned upright. The steps share the format context, the decoder and the stream
 * index, so they must run in that order.
 */
#include "decoding/VideoThumbnail.h"

#include "decoding/RegularFile.h"
#include "decoding/StillThumbnail.h"
#include "platform/MediaInput.h"

#include <QFile>
#include <QTransform>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>

namespace VideoThumbnail {

namespace {

// Containers cameras write; any other demuxer (playlists, images, text formats) is never tried on a card file.
constexpr char containers[] = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,mpegts,avi";

MediaInput::Options inputOptions()
{
    MediaInput::Options options;
    options.formats = containers;
    options.probeBytes = 8 * 1024 * 1024;
    // AV_TIME_BASE is one second in microseconds, so this allows five seconds of analysis.
    options.analyzeMicroseconds = 5 * AV_TIME_BASE;
    return options;
}

// Frees the packet on every way out; the allocation can fail, so the pointer is tested before use.
struct Packet
{
    AVPacket *packet = av_packet_alloc();
    ~Packet() { av_packet_free(&packet); }
};

struct Frame
{
    AVFrame *frame = av_frame_alloc();
    ~Frame() { av_frame_free(&frame); }
};

// Holds one decode from input to picture. It cannot be copied, because two copies would free the
// same codec context.
class Decoding
{
public:
    Decoding(const RegularFile &file, const QString &name, std::stop_token stop, const DecodeLimits &limits)
        : m_limits(limits), m_input(file.fd(), name, limits.timeLimit, std::move(stop), inputOptions()),
          m_format(m_input.context())
    {
    }

    // Runs before the members are destroyed, so the decoder goes while the input is still there.
    // Freeing a null context does nothing, which covers a decoder that was not opened.
    ~Decoding() { avcodec_free_context(&m_codec); }

    Decoding(const Decoding &) = delete;
    Decoding &operator=(const Decoding &) = delete;

    QImage picture(int pixelSize)
    {
        if (!m_format || !openDecoder())
            return {};
        seek();
        Frame frame;
        if (!frame.frame || !decodeKeyFrame(frame.frame))
            return {};
        return scaled(frame.frame, pixelSize);
    }

private:
    bool sizeAccepted(int width, int height) const
    {
        return width > 0 && height > 0 && width <= m_limits.maxSourceSide && height <= m_limits.maxSourceSide &&
               qint64(width) * height <= m_limits.maxSourcePixels;
    }

    bool openDecoder()
    {
        if (avformat_find_stream_info(m_format, nullptr) < 0 || m_input.givesUp())
            return false;
        const AVCodec *codec = nullptr;
        m_stream = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (m_stream < 0 || !codec)
            return false;
        const AVCodecParameters *parameters = m_format->streams[m_stream]->codecpar;
        // The declared size is refused before a decoder exists; the frame's real size is checked
        // again later, as it may differ.
        if (!sizeAccepted(parameters->width, parameters->height))
            return false;
        for (unsigned i = 0; i < m_format->nb_streams; ++i) {
            // Lets the demuxer drop the other streams' packets, so sound does not use up the
            // packet budget.
            if (int(i) != m_stream)
                m_format->streams[i]->discard = AVDISCARD_ALL;
        }
        m_codec = avcodec_alloc_context3(codec);
        if (!m_codec || avcodec_parameters_to_context(m_codec, parameters) < 0)
            return false;
        // Four thumbnails decode side by side already; slices keep one large frame quick without frame threads'
        // delay before the first picture.
        m_codec->thread_count = 2;
        m_codec->thread_type = FF_THREAD_SLICE;
        // The decoder skips all but key frames, so packets can be fed in without sorting them
        // first.
        m_codec->skip_frame = AVDISCARD_NONKEY;
        return avcodec_open2(m_codec, codec, nullptr) == 0;
    }

    void seek()
    {
        // An unknown duration becomes 0, which means no seek and a frame from the start.
        const double duration = m_format->duration > 0 ? double(m_format->duration) / AV_TIME_BASE : 0;
        const double seconds = frameTime(duration);
        if (seconds <= 0)
            return;
        const AVStream *stream = m_format->streams[m_stream];
        const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
        // Stream timestamps need not begin at 0, so the start is added. With a time base of
        // 1/90000, one second is 90000 ticks past it; the backward flag then picks a key frame at
        // or before that point.
        const int64_t target =
            start + av_rescale_q(int64_t(seconds * AV_TIME_BASE), AV_TIME_BASE_Q, stream->time_base);
        // A file that cannot seek is read from its start instead.
        if (av_seek_frame(m_format, m_stream, target, AVSEEK_FLAG_BACKWARD) >= 0)
            avcodec_flush_buffers(m_codec);
    }

    bool decodeKeyFrame(AVFrame *frame)
    {
        Packet packet;
        if (!packet.packet)
            return false;
        // Counts packets of every stream, which bounds the work on a file that yields no picture;
        // the input's own limit can end the loop sooner.
        for (int read = 0; read < m_limits.maxPackets && !m_input.givesUp(); ++read) {
            const int status = av_read_frame(m_format, packet.packet);
            if (status < 0)
                break;
            const bool ours = packet.packet->stream_index == m_stream;
            const int sent = ours ? avcodec_send_packet(m_codec, packet.packet) : 0;
            av_packet_unref(packet.packet);
            // EAGAIN is no damage: the decoder wants its output collected first, which the next
            // step does.
            if (sent < 0 && sent != AVERROR(EAGAIN))
                continue; // a damaged packet; a later key frame may still decode
            if (ours && avcodec_receive_frame(m_codec, frame) == 0)
                return true;
        }
        if (m_input.givesUp())
            return false;
        // The end of the file (or the packet budget): whatever the decoder still holds.
        avcodec_send_packet(m_codec, nullptr);
        // The null packet above switches the decoder to draining, which releases a frame it was
        // holding back.
        return avcodec_receive_frame(m_codec, frame) == 0;
    }

    QImage scaled(const AVFrame *frame, int pixelSize) const
    {
        // Scaling trusts these numbers for its reads, so a frame with a bad size or no pixel
        // format stops here.
        if (!sizeAccepted(frame->width, frame->height) || frame->format < 0)
            return {};
        const AVRational aspect = av_guess_sample_aspect_ratio(m_format, m_format->streams[m_stream],
                                                               const_cast<AVFrame *>(frame));
        double displayWidth = frame->width;
        // Pixels need not be square: 1440 by 1080 with an aspect of 4:3 is shown 1920 wide, and at
        // a size of 160 becomes 160 by 90.
        if (aspect.num > 0 && aspect.den > 0)
            displayWidth = frame->width * av_q2d(aspect);
        // Capped while still a double, so an extreme aspect cannot overflow the conversion to int.
        const QSize display(std::max(1, int(std::lround(std::min(displayWidth, double(m_limits.maxSourceSide))))),
                            frame->height);
        const QSize target = StillThumbnail::fittedSize(display, pixelSize);
        if (target.isEmpty())
            return {};
        SwsContext *scaler = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format),
                                            target.width(), target.height(), AV_PIX_FMT_RGB32, SWS_AREA, nullptr,
                                            nullptr, nullptr);
        if (!scaler)
            return {};
        QImage image(target, QImage::Format_RGB32);
        if (image.isNull()) {
            sws_freeContext(scaler);
            return {};
        }
        // Packed RGB32 uses one plane, but swscale takes arrays of planes and strides, so the rest
        // are empty.
        uint8_t *planes[4] = {image.bits(), nullptr, nullptr, nullptr};
        int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
        const int rows = sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
        sws_freeContext(scaler);
        if (rows <= 0)
            return {};
        return upright(image);
    }

    // Phones record upright and store the turn as a display matrix beside the stream.
    QImage upright(const QImage &image) const
    {
        const uint8_t *matrix =
            av_stream_get_side_data(m_format->streams[m_stream], AV_PKT_DATA_DISPLAYMATRIX, nullptr);
        if (!matrix)
            return image;
        // The angle is counterclockwise in degrees, and not a number when the matrix is unusable.
        const double rotation = av_display_rotation_get(reinterpret_cast<const int32_t *>(matrix));
        if (!std::isfinite(rotation))
            return image;
        // Negated to turn clockwise and wrapped into 0 to 3: an angle of -90 gives 1, a quarter
        // turn, while 90 gives -1, which the mask makes 3.
        const int quarter = int(std::lround(-rotation / 90.0)) & 3;
        return quarter == 0 ? image : image.transformed(QTransform().rotate(90.0 * quarter));
    }

    DecodeLimits m_limits;
    MediaInput m_input;
    // Borrowed from the input, and declared after it because members are initialised in
    // declaration order.
    AVFormatContext *const m_format;
    AVCodecContext *m_codec = nullptr;
    int m_stream = -1;
};

} // namespace

double frameTime(double durationSeconds)
{
    if (!std::isfinite(durationSeconds) || durationSeconds <= 0)
        return 0;
    // One second in, or the middle of a shorter clip: 10 seconds gives 1.0 and 1 second gives 0.5.
    // Both branches meet at 2 seconds.
    return durationSeconds >= 2.0 ? 1.0 : durationSeconds / 2.0;
}

QImage decode(const QString &path, int pixelSize, std::stop_token stop, const DecodeLimits &limits)
{
    if (pixelSize <= 0 || stop.stop_requested())
        return {};
    RegularFile file(path);
    if (!file.isOpen())
        return {};
    Decoding decoding(file, path, std::move(stop), limits);
    return decoding.picture(pixelSize);
}

} // namespace VideoThumbnail
