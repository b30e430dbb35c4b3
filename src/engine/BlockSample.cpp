#include "engine/BlockSample.h"

#include <QRandomGenerator>

#include <algorithm>

namespace {

// The eighth of the bytes between the edges that block `index` is drawn in, and the pages a block may begin on and
// still fit whole inside it: none when the eighth is too short to hold one on a page boundary.
struct Eighth
{
    qint64 from = 0;
    qint64 to = 0; // exclusive
    qint64 firstPage = 0;
    qint64 lastPage = 0;

    Eighth(qint64 size, int index)
    {
        using B = BlockSample;
        const qint64 middle = size - 2 * B::edgeBytes;
        from = B::edgeBytes + middle * index / B::drawnBlocks;
        to = B::edgeBytes + middle * (index + 1) / B::drawnBlocks;
        firstPage = (from + B::pageBytes - 1) / B::pageBytes;
        lastPage = (to - B::drawnBytes) / B::pageBytes;
    }
};

} // namespace

quint64 BlockSample::systemDraw(quint64 bound)
{
    return QRandomGenerator::system()->bounded(bound);
}

quint64 BlockSample::places(qint64 size, int index)
{
    const Eighth eighth(size, index);
    return quint64(std::max<qint64>(eighth.lastPage - eighth.firstPage + 1, 1));
}

BlockSample::Span BlockSample::block(qint64 size, int index, quint64 place)
{
    const Eighth eighth(size, index);
    // An eighth is at least 16 KiB long since the file is longer than the blocks together; one too short to hold a
    // block on a page boundary is read whole.
    if (eighth.lastPage < eighth.firstPage)
        return {eighth.from, eighth.to - eighth.from};
    // Without reaching back and on, the bytes before the first page and past the last block of an eighth would never
    // be read.
    const qint64 page = eighth.firstPage + qint64(place);
    const qint64 start = page == eighth.firstPage ? eighth.from : page * pageBytes;
    const qint64 end = page == eighth.lastPage ? eighth.to : page * pageBytes + drawnBytes;
    return {start, end - start};
}

BlockSample::Spans BlockSample::spans(qint64 size, const Draw &draw)
{
    if (size <= 0)
        return {};
    if (size <= wholeBytes)
        return {{0, size}};
    Spans found{{0, edgeBytes}};
    for (int index = 0; index < drawnBlocks; ++index) {
        const Span drawn = block(size, index, draw(places(size, index)));
        // The eighths follow each other, so blocks come in file order; one that touches the block before is one read.
        Span &last = found.last();
        if (drawn.first == last.first + last.second)
            last.second += drawn.second;
        else
            found.append(drawn);
    }
    Span &last = found.last();
    if (last.first + last.second == size - edgeBytes)
        last.second += edgeBytes;
    else
        found.append({size - edgeBytes, edgeBytes});
    return found;
}
