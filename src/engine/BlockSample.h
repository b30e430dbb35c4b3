#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

// A few blocks of a file, taken at its start, its middle and its end: enough to tell apart two files that share a
// size and a modification time without reading either of them whole. Two files are the same here when their samples
// are; a sample taken of a file shorter than its expected size is none.
struct BlockSample
{
    // Reads the sample of the file at `path`, expected to hold `size` bytes; none when it cannot be opened or read.
    using Reader = std::function<std::optional<QByteArray>(const QString &path, qint64 size)>;

    static constexpr qint64 blockBytes = 64 * 1024;

    // Where the blocks of a file of `size` bytes lie, as offset and length, in file order and never overlapping: the
    // whole file when it is no longer than three blocks.
    static QList<std::pair<qint64, qint64>> spans(qint64 size);

    // The blocks of the file at `path`, one after another, read with one open and one read per block.
    static std::optional<QByteArray> read(const QString &path, qint64 size);
};
