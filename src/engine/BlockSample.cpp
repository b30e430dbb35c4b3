#include "engine/BlockSample.h"

#include "platform/Descriptor.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

quint64 BlockSample::systemDraw(quint64 bound)
{
    return QRandomGenerator::system()->bounded(bound);
}

BlockSample::Spans BlockSample::spans(qint64 size, const Draw &draw)
{
    if (size <= 0)
        return {};
    if (size <= wholeBytes)
        return {{0, size}};
    // The stretch between the edges, cut into equal parts; each part gets one block, at a page drawn within it where
    // the block fits whole. Parts are at least 16 KiB long since the file is longer than the blocks together.
    const qint64 middle = size - 2 * edgeBytes;
    Spans found{{0, edgeBytes}};
    qint64 end = edgeBytes;
    for (int part = 0; part < drawnBlocks; ++part) {
        const qint64 from = edgeBytes + middle * part / drawnBlocks;
        const qint64 to = edgeBytes + middle * (part + 1) / drawnBlocks; // exclusive
        const qint64 firstPage = (from + pageBytes - 1) / pageBytes;
        const qint64 lastPage = (to - drawnBytes) / pageBytes;
        // A part too short to hold a block on a page boundary: its block starts where the part does.
        const qint64 start = lastPage >= firstPage
                                 ? (firstPage + qint64(draw(quint64(lastPage - firstPage + 1)))) * pageBytes
                                 : std::min(from, to - drawnBytes);
        const qint64 length = std::min(drawnBytes, size - edgeBytes - start);
        if (length <= 0)
            continue;
        if (start < end) {
            // Touching the block before: one read.
            found.last().second = std::max(end, start + length) - found.last().first;
        } else if (start == end) {
            found.last().second += length;
        } else {
            found.append({start, length});
        }
        end = found.last().first + found.last().second;
    }
    if (size - edgeBytes <= end)
        found.last().second = size - found.last().first;
    else
        found.append({size - edgeBytes, edgeBytes});
    return found;
}

std::optional<QByteArray> BlockSample::read(const QString &path, const Spans &spans)
{
    const Descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!file.valid())
        return std::nullopt;
    qint64 total = 0;
    for (const Span &span : spans)
        total += span.second;
    QByteArray sample;
    sample.reserve(total);
    for (const auto &[offset, length] : spans) {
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
