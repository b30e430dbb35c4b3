#pragma once

#include "engine/BufferPool.h"
#include "engine/CopyResult.h"
#include "platform/DeviceWork.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>

// Reads a copy back from its storage device and hashes it. The reads bypass the file-system cache (O_DIRECT into
// aligned buffers) with more than one in flight, so the device never waits for the hashing; where a file system
// refuses direct I/O (tmpfs, some FUSE file systems) the copy's cached pages are dropped and it is read normally. The
// copy may still be being written: direct reads then follow the writer, range by range, as each range reaches the
// device. One thread at a time asks for a digest.
class ReadBack
{
public:
    // How much of the copy may be read back: [0, end) has reached the device, and `complete` once the whole copy has
    // been written and flushed (`end` is then its size).
    struct Readable
    {
        qint64 end = 0;
        bool complete = false;
    };
    // What may be read now; with `wait`, waits first until more than `beyond` bytes may be read or the copy is
    // complete. nullopt: the copy was given up, and so is its read-back.
    using Progress = std::function<std::optional<Readable>(qint64 beyond, bool wait)>;

    ReadBack(qint64 blockSize, int readsInFlight);
    ReadBack(const ReadBack &) = delete;
    ReadBack &operator=(const ReadBack &) = delete;
    ~ReadBack();

    // The digest of the file `name` in the folder open as `folder` (AT_FDCWD for a path), read until its end; its
    // failures are named after `shownName`. A stop request or a copy given up ends it with the `cancelled` error.
    CopyResult digest(int folder, const QByteArray &name, const QString &shownName, const Progress &progress,
                          std::stop_token stop = {});

private:
    struct Read
    {
        int fd = -1;
        qint64 offset = 0;
        qint64 length = 0;
        char *buffer = nullptr;
        bool fill = false; // go on reading until `length` or the end: a short read may come before the end
        qint64 result = 0;
        int error = 0;
        bool done = false;
    };
    enum class Pass { finished, refused };

    Pass pass(bool direct, int folder, const QByteArray &name, const QString &shownName, const Progress &progress,
              std::stop_token stop, CopyResult &result);
    void submit(Read &read);
    void await(const Read &read);
    void serve(std::stop_token stop);
    static void perform(Read &read);

    const int m_readsInFlight;
    BufferPool m_buffers;
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::deque<Read *> m_queue;
    DeviceWork m_readers; // last: its jobs use everything above, and the destructor waits for them without a bound
};
