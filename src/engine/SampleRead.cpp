#include "engine/SampleRead.h"

#include "platform/Descriptor.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The path of the file open at `fd`, as the kernel found it: through the mount it was opened on, every link
// resolved.
QString openedPathOf(int fd)
{
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t length = ::readlink(link.constData(), target.data(), size_t(target.size()));
    if (length <= 0 || length >= target.size())
        return {};
    target.truncate(length);
    return target.startsWith('/') ? QFile::decodeName(target) : QString();
}

std::optional<FileStamp> stampOf(int fd)
{
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return FileStamp::of(status, FileStamp::keepsNumbers(fd));
}

} // namespace

SampleRead SampleRead::of(const QString &path, const BlockSample::Spans &spans)
{
    SampleRead read;
    // Not blocking: whatever was put at the path in place of the file (a pipe) must not hold the check.
    const Descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!file.valid())
        return read;
    read.stamp = stampOf(file.get());
    if (!read.stamp)
        return read;
    read.openedPath = openedPathOf(file.get());
    qint64 total = 0;
    for (const BlockSample::Span &span : spans)
        total += span.second;
    QByteArray bytes(total, Qt::Uninitialized);
    qint64 at = 0;
    for (const auto &[offset, length] : spans) {
        for (qint64 done = 0; done < length;) {
            const ssize_t got = ::pread(file.get(), bytes.data() + at + done, size_t(length - done), offset + done);
            if (got < 0 && errno == EINTR)
                continue;
            // A file shorter than the size it was recorded with is not the file it was.
            if (got <= 0)
                return read;
            done += got;
        }
        at += length;
    }
    read.bytes = std::move(bytes);
    read.changedWhileRead = stampOf(file.get()) != read.stamp;
    return read;
}
