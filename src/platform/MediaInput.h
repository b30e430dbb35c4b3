#pragma once

#include <QString>

#include <chrono>
#include <memory>
#include <stop_token>

struct AVFormatContext;
struct AVIOContext;

// A media file opened for libavformat through a descriptor of the caller's: every read gives up at a deadline (on a
// clock that keeps counting while the computer sleeps) or once asked to stop, a device that stalls is polled rather
// than waited on, and nothing but the file itself is ever opened, so a playlist, script or reference movie that names
// other files or network addresses gets nowhere. Seeks only on a regular file.
class MediaInput
{
public:
    struct Options
    {
        const char *formats = nullptr;    // the only demuxers tried (libavformat's list syntax); none: any
        qint64 probeBytes = 0;            // 0: libavformat's default
        qint64 analyzeMicroseconds = 0;   // 0: libavformat's default
    };

    // `fd` stays open and the caller's. `name` lets libavformat weigh the extension when it guesses the format.
    MediaInput(int fd, const QString &name, std::chrono::milliseconds timeLimit, std::stop_token stop,
               const Options &options);
    MediaInput(int fd, const QString &name, std::chrono::milliseconds timeLimit, std::stop_token stop);
    ~MediaInput();
    MediaInput(const MediaInput &) = delete;
    MediaInput &operator=(const MediaInput &) = delete;

    // The opened container; null when the file could not be opened as media.
    AVFormatContext *context() const { return m_context; }
    // The deadline has passed or a stop was asked for: no further work is worth starting.
    bool givesUp() const;

    struct Source;

private:
    std::unique_ptr<Source> m_source;
    AVIOContext *m_io = nullptr;
    AVFormatContext *m_context = nullptr;
};
