#include "engine/BlockSample.h"

#include <QRandomGenerator>

#include <algorithm>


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
    // Every page a drawn block may begin on and still reach into the stretch between the edges, cut into equal runs of
    // pages; each run gets one block. A byte of that stretch lies in the blocks beginning on the four pages up to its
    // own, all of them in some run, so every byte of the file can be read at every check, and no byte is left out
    // because the runs' borders fall between pages. The file is longer than the blocks together, so every run holds a
    // few pages, and a block ends at most 16 KiB past the stretch, inside the last edge.
    const qint64 firstPage = (edgeBytes - drawnBytes) / pageBytes + 1;
    const qint64 pages = (size - edgeBytes - 1) / pageBytes - firstPage + 1;
    Spans found{{0, edgeBytes}};
    for (int run = 0; run < drawnBlocks; ++run) {
        const qint64 from = firstPage + pages * run / drawnBlocks;
        const qint64 to = firstPage + pages * (run + 1) / drawnBlocks; // exclusive
        const qint64 start = (from + qint64(draw(quint64(to - from)))) * pageBytes;
        // The runs follow each other, so blocks come in file order; one that touches the block before is one read.
        const qint64 end = found.last().first + found.last().second;
        if (start <= end)
            found.last().second = std::max(end, start + drawnBytes) - found.last().first;
        else
            found.append({start, drawnBytes});
    }
    const qint64 end = found.last().first + found.last().second;
    if (size - edgeBytes <= end)
        found.last().second = size - found.last().first;
    else
        found.append({size - edgeBytes, edgeBytes});
    return found;
}
