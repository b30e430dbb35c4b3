#include "engine/BlockSample.h"

#include <QList>

#include <algorithm>
#include <array>
#include <cerrno>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using B = BlockSample;

// The file sizes the tests look at: around the whole-file limit, a page and a drawn block past it, where runs of
// pages are shortest; photos whose eighths fall between pages; raw photos.
const QList<qint64> sizes{1,
                          B::pageBytes,
                          B::wholeBytes - 1,
                          B::wholeBytes,
                          B::wholeBytes + 1,
                          B::wholeBytes + B::pageBytes - 1,
                          B::wholeBytes + B::pageBytes,
                          B::wholeBytes + B::pageBytes + 1,
                          B::wholeBytes + B::drawnBytes - 1,
                          B::wholeBytes + B::drawnBytes + 1,
                          B::wholeBytes + 8 * B::pageBytes + 3,
                          2 * B::wholeBytes,
                          409600,
                          500000,
                          1000000,
                          25000000,
                          25 * 1024 * 1024 + 3};

// The bound of each draw at one drawing, in the order they are asked for.
QList<quint64> boundsAsked(qint64 size)
{
    QList<quint64> asked;
    (void)B::spans(size, [&asked](quint64 bound) {
        asked.append(bound);
        return quint64(0);
    });
    return asked;
}

// What a drawing must be whatever is drawn: blocks in file order with room between them (blocks that touch are one
// read), inside the file, starting with the first 64 KiB and ending with the last, no more bytes than the edges and the
// blocks with what they reach back and on; a file no longer than the edges and eight blocks of 16 KiB is one span, the
// whole file. Empty when it is, else what it is not.
std::string wrongIn(const B::Spans &spans, qint64 size)
{
    if (spans.isEmpty())
        return "no span";
    if (size <= B::wholeBytes)
        return spans == B::Spans{{0, size}} ? std::string() : "a short file not taken whole";
    if (spans.first().first != 0 || spans.first().second < B::edgeBytes)
        return "no first 64 KiB";
    if (spans.last().first + spans.last().second != size || spans.last().first > size - B::edgeBytes)
        return "no last 64 KiB";
    qint64 read = 0;
    for (qsizetype i = 0; i < spans.size(); ++i) {
        const auto [offset, length] = spans.at(i);
        if (offset < 0 || length <= 0 || offset + length > size)
            return "a span outside the file at " + std::to_string(offset);
        if (i > 0 && offset <= spans.at(i - 1).first + spans.at(i - 1).second)
            return "spans out of order, overlapping or touching at " + std::to_string(offset);
        read += length;
    }
    if (read > B::mostBytes)
        return "reads " + std::to_string(read) + " bytes";
    return {};
}

// Every drawing in which the draw numbered `index` gives each of its values and every other draw gives its lowest or
// its highest value. A block's place depends on its own draw only, so together they hold every place each block can
// take, and the edges.
template <typename Each>
void everyPlaceOfEachBlock(qint64 size, Each each)
{
    const QList<quint64> bounds = boundsAsked(size);
    for (qsizetype index = 0; index < bounds.size(); ++index) {
        for (const bool othersHighest : {false, true}) {
            for (quint64 value = 0; value < bounds.at(index); ++value) {
                qsizetype asked = 0;
                const B::Spans spans = B::spans(size, [&](quint64 bound) {
                    const quint64 drawn = asked == index ? value : othersHighest ? bound - 1 : 0;
                    EXPECT_EQ(bound, bounds.value(asked)) << size << ": the bounds depend on what was drawn";
                    ++asked;
                    return drawn;
                });
                each(spans);
            }
        }
    }
}

} // namespace

// No byte of any file is out of reach: for each size, every place every drawn block can take is tried, and every byte
// of the file lies in the spans of at least one of those drawings, the byte in the middle and those where the file's
// eighths fall between pages too. Each drawing keeps its spans in order, apart and inside the file.
TEST(BlockSample, EveryByteOfAFileMayBeReadAtEachCheck)
{
    EXPECT_TRUE(B::spans(0).isEmpty());
    for (const qint64 size : sizes) {
        QList<B::Span> reached;
        std::string wrong;
        qint64 drawings = 0;
        everyPlaceOfEachBlock(size, [&](const B::Spans &spans) {
            ++drawings;
            if (wrong.empty())
                wrong = wrongIn(spans, size);
            reached.append(spans);
        });
        if (size <= B::wholeBytes)
            EXPECT_EQ(drawings, 0) << size << ": a short file is read whole without drawing";
        else
            EXPECT_GT(drawings, 0) << size;
        const B::Spans lowest = B::spans(size, [](quint64) { return quint64(0); });
        EXPECT_EQ(wrongIn(lowest, size), "") << size;
        reached.append(lowest);
        EXPECT_EQ(wrong, "") << size;

        std::sort(reached.begin(), reached.end());
        qint64 covered = 0; // every byte before it lies in some drawing
        for (const auto &[offset, length] : reached) {
            if (offset > covered)
                break;
            covered = std::max(covered, offset + length);
        }
        EXPECT_EQ(covered, size) << size << ": no drawing reads byte " << covered;
    }
}

// The places one drawn block may take, each as likely as the others, as the bytes each reads.
using Places = QList<B::Span>;

// The blocks as they were drawn before every byte could be reached: in each eighth of the bytes between the edges, 16 KiB
// beginning on a page drawn from those where it fits whole, or where the eighth begins when it holds none.
QList<Places> placesBefore(qint64 size)
{
    QList<Places> blocks;
    const qint64 middle = size - 2 * B::edgeBytes;
    for (int index = 0; index < B::drawnBlocks; ++index) {
        const qint64 from = B::edgeBytes + middle * index / B::drawnBlocks;
        const qint64 to = B::edgeBytes + middle * (index + 1) / B::drawnBlocks;
        const qint64 firstPage = (from + B::pageBytes - 1) / B::pageBytes;
        const qint64 lastPage = (to - B::drawnBytes) / B::pageBytes;
        Places places;
        for (qint64 page = firstPage; page <= lastPage; ++page)
            places.append({page * B::pageBytes, B::drawnBytes});
        if (places.isEmpty())
            places.append({std::min(from, to - B::drawnBytes), B::drawnBytes});
        blocks.append(places);
    }
    return blocks;
}

QList<Places> placesNow(qint64 size)
{
    QList<Places> blocks;
    for (int index = 0; index < B::drawnBlocks; ++index) {
        Places places;
        for (quint64 place = 0; place < B::places(size, index); ++place)
            places.append(B::block(size, index, place));
        blocks.append(places);
    }
    return blocks;
}

// The chance that byte `at` is read at one check: the edges always, else unless every block misses it, each drawn on
// its own.
double chanceOfReading(qint64 size, const QList<Places> &blocks, qint64 at)
{
    if (at < B::edgeBytes || at >= size - B::edgeBytes)
        return 1;
    double missed = 1;
    for (const Places &places : blocks) {
        // Places come in file order and are never longer one than the next but for the first and the last, so the
        // ones reaching `at` are those beginning at or before it less those ending at or before it.
        const auto begun = std::upper_bound(places.begin(), places.end(), at,
                                            [](qint64 byte, const B::Span &span) { return byte < span.first; });
        const auto ended = std::upper_bound(places.begin(), places.end(), at, [](qint64 byte, const B::Span &span) {
            return byte < span.first + span.second;
        });
        missed *= 1 - double(begun - ended) / double(places.size());
    }
    return 1 - missed;
}

// Compared byte by byte with the blocks as they were drawn before every byte could be reached, no byte of a file is read
// less surely: not the one in the middle of a file just past the whole-file limit, which was always read, nor the bytes
// of the files up to 350 KiB whose eighths a block nearly fills, nor any of a photo or a raw photo. The chances are
// exact: the byte chances change only where a place begins or ends, so each stretch between is tried at its first
// byte. Each drawing reads at least what one without reaching back and on would, and every byte some.
TEST(BlockSample, NoByteIsReadLessSurelyThanWithBlocksKeptInsideTheirEighths)
{
    QList<qint64> tried;
    for (qint64 size = B::wholeBytes + 1; size <= 2 * B::wholeBytes + B::pageBytes; size += 997)
        tried.append(size);
    tried.append({B::wholeBytes + B::pageBytes, B::wholeBytes + 2 * B::pageBytes + 1, 1000000, 8 * 1024 * 1024 + 3,
                  25000000, 25 * 1024 * 1024 + 3});
    double middleJustPast = 0;
    for (const qint64 size : tried) {
        const QList<Places> before = placesBefore(size);
        const QList<Places> now = placesNow(size);
        ASSERT_EQ(now.size(), B::drawnBlocks) << size;
        QList<qint64> changes{0, B::edgeBytes, size - B::edgeBytes};
        for (const QList<Places> &blocks : {before, now}) {
            for (const Places &places : blocks) {
                for (const auto &[offset, length] : places)
                    changes.append({offset, offset + length});
            }
        }
        std::sort(changes.begin(), changes.end());
        changes.erase(std::unique(changes.begin(), changes.end()), changes.end());
        int lessSure = 0;
        qint64 firstLessSure = -1;
        double leastNow = 1;
        for (const qint64 at : changes) {
            if (at >= size)
                continue;
            const double was = chanceOfReading(size, before, at);
            const double is = chanceOfReading(size, now, at);
            leastNow = std::min(leastNow, is);
            if (is < was - 1e-12 && lessSure++ == 0)
                firstLessSure = at;
        }
        EXPECT_EQ(lessSure, 0) << size << ": read less surely from byte " << firstLessSure;
        EXPECT_GT(leastNow, 0) << size << ": a byte out of reach";
        if (size == B::wholeBytes + 1)
            middleJustPast = chanceOfReading(size, now, size / 2);
    }
    EXPECT_EQ(middleJustPast, 1);

    // Whatever is drawn, every drawn block reads at least the place it would have had.
    for (const qint64 size : tried) {
        const QList<Places> before = placesBefore(size);
        for (int index = 0; index < B::drawnBlocks; ++index) {
            ASSERT_EQ(B::places(size, index), quint64(before.at(index).size())) << size;
            for (quint64 place = 0; place < B::places(size, index); ++place) {
                const auto [offset, length] = B::block(size, index, place);
                const auto [was, wasLength] = before.at(index).at(qsizetype(place));
                EXPECT_TRUE(offset <= was && was + wasLength <= offset + length) << size << " block " << index;
            }
        }
    }
}

// Whatever is drawn, a changed stretch between the first and last 64 KiB as long as a quarter of the bytes between
// them holds a compared byte. Tried on every drawing of files a little past the whole-file limit, where drawings are
// few enough to try them all (just past it, every eighth has one place only).
TEST(BlockSample, AQuarterOfTheBytesBetweenTheEdgesIsNeverPassedOver)
{
    for (const qint64 size : {B::wholeBytes + 16 * B::pageBytes + 1, B::wholeBytes + 24 * B::pageBytes + 5}) {
        const QList<quint64> bounds = boundsAsked(size);
        ASSERT_EQ(bounds.size(), B::drawnBlocks) << size;
        const qint64 quarter = (size - 2 * B::edgeBytes + 3) / 4;
        std::array<quint64, B::drawnBlocks> drawn{};
        qint64 drawings = 0;
        qint64 longestUnread = 0;
        for (bool more = true; more; ++drawings) {
            qsizetype asked = 0;
            const B::Spans spans = B::spans(size, [&](quint64) { return drawn.at(size_t(asked++)); });
            ASSERT_EQ(wrongIn(spans, size), "") << size;
            for (qsizetype i = 1; i < spans.size(); ++i) {
                const qint64 unread = spans.at(i).first - spans.at(i - 1).first - spans.at(i - 1).second;
                longestUnread = std::max(longestUnread, unread);
            }
            // The next drawing, counting through every value of every draw.
            more = false;
            for (size_t i = 0; i < drawn.size() && !more; ++i) {
                more = ++drawn.at(i) < bounds.at(qsizetype(i));
                if (!more)
                    drawn.at(i) = 0;
            }
        }
        EXPECT_GT(drawings, 1000) << size;
        EXPECT_LT(longestUnread, quarter) << size;
    }
}

// The blocks are drawn from the system's random source, not from a generator whose sequence a copied or restarted
// process repeats: a process forked from this one draws other blocks than this one does after the fork.
TEST(BlockSample, TwoProcessesDrawDifferentBlocks)
{
    constexpr int count = 64;
    constexpr quint64 bound = 1000000;
    const auto drawMany = [] {
        std::array<quint64, count> drawn{};
        for (quint64 &value : drawn)
            value = B::systemDraw(bound);
        return drawn;
    };
    (void)drawMany(); // whatever the source sets up on first use is set up before the fork
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipe[0]);
        const std::array<quint64, count> drawn = drawMany();
        const bool written = ::write(pipe[1], drawn.data(), sizeof drawn) == ssize_t(sizeof drawn);
        ::_exit(written ? 0 : 1);
    }
    ::close(pipe[1]);
    const std::array<quint64, count> ours = drawMany();
    std::array<quint64, count> theirs{};
    size_t got = 0;
    while (got < sizeof theirs) {
        const ssize_t read = ::read(pipe[0], reinterpret_cast<char *>(theirs.data()) + got, sizeof theirs - got);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            break;
        got += size_t(read);
    }
    ::close(pipe[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_EQ(got, sizeof theirs);
    for (const quint64 value : ours)
        ASSERT_LT(value, bound);
    for (const quint64 value : theirs)
        ASSERT_LT(value, bound);
    // The chance that 64 draws from a million repeat is nil.
    EXPECT_NE(ours, theirs);
}
