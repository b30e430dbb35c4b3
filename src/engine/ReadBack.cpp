#include "engine/ReadBack.h"

#include "platform/Descriptor.h"
#include "platform/Sha256.h"

#include <limits>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

ReadBack::ReadBack(qint64 blockSize, int readsInFlight)
    : m_readsInFlight(readsInFlight),
      // One more than the reads in flight: the block being hashed.
      m_buffers(readsInFlight + 1, blockSize),
      // A thread for every read in flight, so that no read waits behind another for one.
      m_readers({QStringLiteral("read-back"), readsInFlight, DeviceWork::untilEnded})
{
    for (int i = 0; i < readsInFlight; ++i)
        m_readers.start([this, stop = m_readers.stopToken()] { serve(stop); });
}

ReadBack::~ReadBack()
{
    // The readers work on this object's members: they have ended before those go.
    (void)m_readers.finish(QDeadlineTimer::Forever);
}

CopyResult ReadBack::digest(int folder, const QByteArray &name, const QString &shownName,
                                const Progress &progress, std::stop_token stop)
{
    CopyResult result;
    if (pass(true, folder, name, shownName, progress, stop, result) == Pass::refused)
        pass(false, folder, name, shownName, progress, stop, result);
    return result;
}

ReadBack::Pass ReadBack::pass(bool direct, int folder, const QByteArray &name, const QString &shownName,
                              const Progress &progress, std::stop_token stop, CopyResult &result)
{
    const auto fail = [&](CopierError error) {
        result = CopyResult{{}, std::move(error)};
        return Pass::finished;
    };
    if (!m_buffers.ready())
        return fail(CopierError::fileFailure(shownName, QStringLiteral("read back"), ENOMEM));
    const qint64 block = m_buffers.bufferSize();
    std::optional<Readable> known = progress(0, false);
    if (!direct) {
        // Without direct I/O only a flushed copy whose cached pages were dropped is read from the device.
        known = progress(std::numeric_limits<qint64>::max(), true);
    }
    if (!known || stop.stop_requested())
        return fail(CopierError{CopierError::cancelled});

    Descriptor file(::openat(folder, name.constData(), O_RDONLY | O_CLOEXEC | (direct ? O_DIRECT : 0)));
    if (!file.valid()) {
        if (direct && errno == EINVAL)
            return Pass::refused;
        return fail(CopierError::fileFailure(shownName, QStringLiteral("open"), errno));
    }
    if (!direct) {
        // Bytes still waiting to be written cannot be dropped; once written, the pages the system holds for this
        // file are let go, so every byte read below comes from the device. A page someone else has mapped stays,
        // and on FUSE file systems the daemon may still answer from the block device's own cache: there this is
        // the best the system offers without privileges.
        ::fdatasync(file.get());
        ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_DONTNEED);
        ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    }

    Sha256 hasher;
    std::deque<std::unique_ptr<Read>> inFlight; // in file order
    qint64 next = 0;                            // where the next read starts
    bool endSeen = false;
    std::optional<CopierError> error;
    bool refused = false;

    const auto readable = [&] { return known->complete || next + block <= known->end; };
    const auto issueReads = [&] {
        while (!endSeen && !error && int(inFlight.size()) < m_readsInFlight) {
            if (!readable()) {
                known = progress(next + block - 1, false);
                if (!known) {
                    error = CopierError{CopierError::cancelled};
                    return;
                }
                if (!readable())
                    return;
            }
            char *buffer = m_buffers.acquire(stop);
            if (!buffer) {
                error = CopierError{CopierError::cancelled};
                return;
            }
            auto read = std::make_unique<Read>(Read{file.get(), next, block, buffer, !direct});
            submit(*read);
            inFlight.push_back(std::move(read));
            next += block;
        }
    };

    for (;;) {
        issueReads();
        if (error)
            break;
        if (inFlight.empty()) {
            if (endSeen)
                break;
            // Nothing is readable yet: the writer is still ahead of the device.
            known = progress(next + block - 1, true);
            if (!known || stop.stop_requested())
                error = CopierError{CopierError::cancelled};
            if (error)
                break;
            continue;
        }
        const std::unique_ptr<Read> read = std::move(inFlight.front());
        inFlight.pop_front();
        await(*read);
        // The next reads go out before this block is hashed, so that the device stays busy meanwhile.
        if (read->error == 0 && read->result > 0 && !endSeen)
            issueReads();
        if (read->error != 0) {
            refused = direct && read->error == EINVAL;
            error = CopierError::fileFailure(shownName, QStringLiteral("read back"), read->error);
        } else if (endSeen && read->result > 0) {
            // A direct read came back short before the end of the file: start over with ordinary reads.
            refused = direct;
            error = CopierError::fileFailure(shownName, QStringLiteral("read back"), EIO);
        } else if (read->result > 0) {
            hasher.update(read->buffer, read->result);
            if (!direct)
                ::posix_fadvise(file.get(), read->offset, read->result, POSIX_FADV_DONTNEED);
        }
        if (read->result < read->length)
            endSeen = true;
        m_buffers.release(read->buffer);
        if (error)
            break;
    }

    // Nothing may still be reading into a buffer once this returns.
    for (const std::unique_ptr<Read> &read : inFlight) {
        await(*read);
        m_buffers.release(read->buffer);
    }
    if (refused)
        return Pass::refused;
    if (error)
        return fail(std::move(*error));
    result = CopyResult{hasher.finish(), std::nullopt};
    return Pass::finished;
}

void ReadBack::submit(Read &read)
{
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(&read);
    }
    m_changed.notify_all();
}

void ReadBack::await(const Read &read)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&read] { return read.done; });
}

void ReadBack::serve(std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (!m_changed.wait(lock, stop, [this] { return !m_queue.empty(); }))
            return;
        Read *read = m_queue.front();
        m_queue.pop_front();
        lock.unlock();
        perform(*read);
        lock.lock();
        read->done = true;
        m_changed.notify_all();
    }
}

void ReadBack::perform(Read &read)
{
    qint64 done = 0;
    while (done < read.length) {
        const ssize_t n = ::pread(read.fd, read.buffer + done, size_t(read.length - done), read.offset + done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            read.error = errno;
            break;
        }
        if (n == 0)
            break;
        done += n;
        // A direct read goes on only from an aligned offset, so a short one is taken as it is.
        if (!read.fill)
            break;
    }
    read.result = done;
}
