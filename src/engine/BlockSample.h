#pragma once

#include <QList>

#include <functional>
#include <utility>

// Blocks of a file at places nobody can know beforehand: its first and its last 64 KiB, where writers keep headers and
// indexes, and eight blocks of about 16 KiB between them drawn afresh for every comparison, one in each eighth of the
// bytes between the edges. A block begins on a page drawn evenly from those on which it fits whole in its eighth; the
// first of them reaches back to where the eighth begins and the last on to where it ends, so every byte of every file
// may be read at every comparison, and the blocks never overlap. Each drawing reads all that one without the
// reaching back and on would, so no byte is read less surely than with blocks kept to whole pages inside their
// eighths. A byte inside an eighth is read with a chance of four in the pages a block may begin on, about
// 128 KiB / (size - 224 KiB), one where two eighths meet with a chance of one in them. A file made to pass for another
// cannot be prepared for blocks not yet drawn, but a few bytes changed between the edges are found only by chance. A
// changed stretch is always read when it reaches into the first or last 64 KiB or holds a whole eighth. A file no
// longer than the edges and eight blocks of 16 KiB is taken whole. Two files are the same here when their blocks at
// one drawing are; a file shorter than its expected size has no blocks.
struct BlockSample
{
    using Span = std::pair<qint64, qint64>; // offset and length
    using Spans = QList<Span>;
    // A number drawn evenly from 0 up to, not including, `bound`.
    using Draw = std::function<quint64(quint64 bound)>;

    static constexpr qint64 edgeBytes = 64 * 1024;  // the first block, and the last
    static constexpr qint64 drawnBytes = 16 * 1024; // each drawn block, but for what it reaches back or on
    static constexpr int drawnBlocks = 8;
    static constexpr qint64 wholeBytes = 2 * edgeBytes + drawnBlocks * drawnBytes; // at most this, the whole file
    // Drawn blocks begin on a page, as the page cache and the devices read, or where their eighth does.
    static constexpr qint64 pageBytes = 4096;
    // A block reaches back or on less than a page at each end, so no drawing reads more than this.
    static constexpr qint64 mostBytes = wholeBytes + drawnBlocks * 2 * (pageBytes - 1);

    // The operating system's cryptographic source.
    static quint64 systemDraw(quint64 bound);

    // Where the blocks of a file of `size` bytes lie at one drawing, in file order and never overlapping.
    static Spans spans(qint64 size, const Draw &draw = systemDraw);

    // How many places drawn block `index` (from 0 up to drawnBlocks) of a file longer than wholeBytes may take, and
    // the bytes it reads at place `place` of them.
    static quint64 places(qint64 size, int index);
    static Span block(qint64 size, int index, quint64 place);
};
