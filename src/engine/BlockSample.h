#pragma once

#include <QList>

#include <functional>
#include <utility>

// Blocks of a file at places nobody can know beforehand: its first and its last 64 KiB, where writers keep headers and
// indexes, and eight blocks of 16 KiB between them drawn afresh for every comparison. A drawn block begins on a page
// drawn evenly from its own eighth of the pages on which a block reaches into the stretch between the edges; a byte of
// that stretch lies in the blocks beginning on four of those pages, so every byte of every file may be read at every
// comparison, with a chance of four in the pages of an eighth or a little less where two eighths meet: about
// 128 KiB / (size - 112 KiB), 1 in 7 in a file of 1 MB and 1 in 190 in one of 25 MB. A file made to pass for another
// cannot be prepared for blocks not yet drawn, but a few bytes changed between the edges are found only by chance. A
// changed stretch is always read when it reaches into the first or last 64 KiB or is as long as a quarter of the
// bytes between them. A file no longer than the blocks together is taken whole. Two files are the same here when
// their blocks at one drawing are; a file shorter than its expected size has no blocks.
struct BlockSample
{
    using Span = std::pair<qint64, qint64>; // offset and length
    using Spans = QList<Span>;
    // A number drawn evenly from 0 up to, not including, `bound`.
    using Draw = std::function<quint64(quint64 bound)>;

    static constexpr qint64 edgeBytes = 64 * 1024;  // the first block, and the last
    static constexpr qint64 drawnBytes = 16 * 1024; // each drawn block
    static constexpr int drawnBlocks = 8;
    static constexpr qint64 wholeBytes = 2 * edgeBytes + drawnBlocks * drawnBytes; // at most this, the whole file
    // Drawn blocks begin on a page, as the page cache and the devices read, and may reach into an edge or each other.
    static constexpr qint64 pageBytes = 4096;

    // The operating system's cryptographic source.
    static quint64 systemDraw(quint64 bound);

    // Where the blocks of a file of `size` bytes lie at one drawing, in file order and never overlapping.
    static Spans spans(qint64 size, const Draw &draw = systemDraw);
};
