#include "decoding/PlayableMedia.h"

#include "platform/MediaInput.h"

#include <QFile>
#include <QStringList>

extern "C" {
#include <libavformat/avformat.h>
}

#include <fcntl.h>
#include <sys/stat.h>

namespace PlayableMedia {

namespace {

// What cameras, camcorders and sound recorders write. Every one of these demuxers reads its own file and nothing else
// (a QuickTime reference to another file is off unless asked for, and nobody asks).
const QStringList singleFileContainers{
    QStringLiteral("mov,mp4,m4a,3gp,3g2,mj2"),
    QStringLiteral("matroska,webm"),
    QStringLiteral("avi"),
    QStringLiteral("mpegts"),
    QStringLiteral("mpeg"),
    QStringLiteral("mxf"),
    QStringLiteral("dv"),
    QStringLiteral("wav"),
    QStringLiteral("w64"),
    QStringLiteral("aiff"),
    QStringLiteral("mp3"),
    QStringLiteral("aac"),
    QStringLiteral("flac"),
    QStringLiteral("ogg"),
};

QString cannotRead()
{
    return QStringLiteral("The file can’t be read.");
}

QString damaged()
{
    return QStringLiteral("The file may be damaged or in a format this computer can’t read.");
}

} // namespace

bool isSingleFileContainer(const QString &demuxer)
{
    return singleFileContainers.contains(demuxer);
}

Expected<Checked> check(const QString &path, const QString &name, std::chrono::milliseconds timeLimit,
                        std::stop_token stop)
{
    // Non-blocking, so that a FIFO or device planted on a card cannot stall the open; then only a regular file goes on.
    auto file = std::make_shared<Descriptor>(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file->valid())
        return Failure{cannotRead()};
    struct stat info {};
    if (::fstat(file->get(), &info) != 0)
        return Failure{cannotRead()};
    if (!S_ISREG(info.st_mode))
        return Failure{QStringLiteral("It isn’t an ordinary file but a pipe, a device or a folder, so Preview doesn’t "
                                      "read it.")};
    Checked checked;
    {
        // Any demuxer may make its guess here, exactly as the player's will: the verdict is on what it chose.
        const MediaInput input(file->get(), name, timeLimit, std::move(stop));
        AVFormatContext *context = input.context();
        if (!context)
            return Failure{damaged()};
        checked.container = QString::fromLatin1(context->iformat->name);
        if (!isSingleFileContainer(checked.container))
            return Failure{QStringLiteral("Preview plays only video and sound files that hold their own pictures and "
                                          "sound, and this file isn’t one: it may name other files or addresses.")};
        if (avformat_find_stream_info(context, nullptr) < 0)
            return Failure{damaged()};
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            const AVCodecParameters *codec = context->streams[i]->codecpar;
            // A cover picture in a sound file is no video.
            if (codec->codec_type == AVMEDIA_TYPE_VIDEO &&
                !(context->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC))
                checked.hasVideo = true;
            else if (codec->codec_type == AVMEDIA_TYPE_AUDIO)
                checked.hasAudio = true;
        }
    }
    if (!checked.hasVideo && !checked.hasAudio)
        return Failure{damaged()};
    // The player reads from the start, through the same descriptor.
    if (::lseek(file->get(), 0, SEEK_SET) != 0)
        return Failure{cannotRead()};
    checked.file = std::move(file);
    return Expected{checked};
}

} // namespace PlayableMedia
