#include "engine/BlockSample.h"

#include "platform/Descriptor.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

QList<std::pair<qint64, qint64>> BlockSample::spans(qint64 size)
{
    if (size <= 0)
        return {};
    if (size <= 3 * blockBytes)
        return {{0, size}};
    const qint64 middle = size / 2 - blockBytes / 2;
    return {{0, blockBytes}, {middle, blockBytes}, {size - blockBytes, blockBytes}};
}

std::optional<QByteArray> BlockSample::read(const QString &path, qint64 size)
{
    const Descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!file.valid())
        return std::nullopt;
    QByteArray sample;
    for (const auto &[offset, length] : spans(size)) {
        const qsizetype start = sample.size();
        sample.resize(start + length);
        qint64 done = 0;
        while (done < length) {
            const ssize_t got = ::pread(file.get(), sample.data() + start + done, size_t(length - done), offset + done);
            if (got < 0 && errno == EINTR)
                continue;
            // A file shorter than the size it was recorded with is not the file it was.
            if (got <= 0)
                return std::nullopt;
            done += got;
        }
    }
    return sample;
}
