#include "engine/BlockSample.h"

#include <algorithm>

#include <gtest/gtest.h>

// Whatever is drawn, the blocks are in file order without overlapping, the first and the last block are there, and
// each equal part between them holds one drawn block on a page: so a stretch longer than two parts always holds a block.
// A file no longer than the blocks together is one span, the whole file.
TEST(BlockSample, TheEdgesAndOneBlockInEachPartWhateverIsDrawn)
{
    using B = BlockSample;
    const B::Draw lowest = [](quint64) { return quint64(0); };
    const B::Draw highest = [](quint64 bound) { return bound - 1; };
    EXPECT_TRUE(B::spans(0).isEmpty());
    for (const qint64 size : {qint64(1), B::wholeBytes})
        EXPECT_EQ(B::spans(size), (B::Spans{{0, size}})) << size;
    for (const qint64 size : {B::wholeBytes + 1, qint64(500000), qint64(25) * 1024 * 1024 + 3}) {
        for (const B::Draw &draw : {lowest, highest, B::Draw(B::systemDraw)}) {
            const B::Spans spans = B::spans(size, draw);
            ASSERT_FALSE(spans.isEmpty());
            EXPECT_EQ(spans.first().first, 0) << size;
            EXPECT_GE(spans.first().second, B::edgeBytes) << size;
            EXPECT_EQ(spans.last().first + spans.last().second, size) << size;
            EXPECT_GE(spans.last().second, std::min(B::edgeBytes, size - spans.last().first)) << size;
            qint64 read = 0;
            for (qsizetype i = 0; i < spans.size(); ++i) {
                read += spans.at(i).second;
                if (i > 0) {
                    EXPECT_GT(spans.at(i).first, spans.at(i - 1).first + spans.at(i - 1).second) << size;
                }
            }
            EXPECT_LE(read, B::wholeBytes) << size;
            // A drawn block lies wholly inside each part.
            const qint64 middle = size - 2 * B::edgeBytes;
            for (int part = 0; part < B::drawnBlocks; ++part) {
                const qint64 from = B::edgeBytes + middle * part / B::drawnBlocks;
                const qint64 to = B::edgeBytes + middle * (part + 1) / B::drawnBlocks;
                const bool holdsBlock = std::any_of(spans.begin(), spans.end(), [&](const B::Span &span) {
                    return span.first < to && span.first + span.second > from
                        && std::min(to, span.first + span.second) - std::max(from, span.first) >= B::drawnBytes;
                });
                EXPECT_TRUE(holdsBlock) << size << ", part " << part;
            }
        }
    }
}
