#include "scanning/AVDurationReader.h"
#include "scanning/DurationFormatting.h"
#include "scanning/DurationScanner.h"
#include "support/TestTree.h"
#include "MediaSamples.h"
#include "QtPrinters.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <atomic>
#include <cmath>
#include <future>
#include <limits>
#include <mutex>
#include <semaphore>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(AVDurationReader, ReadsTheRunningTimeOfARealVideo)
{
    TestTree tree;
    const QString video = makeVideo(tree, QStringLiteral("C0001.MP4"), 2);
    const auto seconds = AVDurationReader().duration(video);
    ASSERT_TRUE(seconds);
    EXPECT_NEAR(*seconds, 2.0, 0.1);
}

TEST(AVDurationReader, GivesNoDurationForWhatIsNotReadableMedia)
{
    TestTree tree;
    const QByteArray video = contents(makeVideo(tree, QStringLiteral("whole.mp4"), 2));
    const AVDurationReader reader;
    // The same bytes under a camera raw extension are never opened, whatever they hold.
    EXPECT_FALSE(reader.duration(tree.write(QStringLiteral("A001.BRAW"), video)));
    EXPECT_FALSE(reader.duration(tree.write(QStringLiteral("A001.r3d"), video)));
    EXPECT_FALSE(reader.duration(tree.write(QStringLiteral("truncated.mp4"), video.left(video.size() / 2))));
    EXPECT_FALSE(reader.duration(tree.write(QStringLiteral("header-only.mp4"), video.left(64))));
    EXPECT_FALSE(reader.duration(tree.write(QStringLiteral("empty.mp4"))));
    EXPECT_FALSE(reader.duration(tree.writeRandom(QStringLiteral("noise.mp4"), 200000, 7)));
    EXPECT_FALSE(reader.duration(tree.write(QStringLiteral("notes.mov"), QByteArray("not a movie\n").repeated(100))));
    EXPECT_FALSE(reader.duration(tree.path(QStringLiteral("absent.mp4"))));
    EXPECT_FALSE(reader.duration(tree.makeFolder(QStringLiteral("folder.mp4"))));
}

// A card file that is really a playlist naming another file: the reader must not follow it.
TEST(AVDurationReader, OpensNothingButTheFileItself)
{
    TestTree tree;
    const QString segment = makeVideo(tree, QStringLiteral("segment.mp4"), 2);
    const QString playlist = tree.write(
        QStringLiteral("C0001.MP4"),
        "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\n" + QFile::encodeName(segment)
            + "\n#EXT-X-ENDLIST\n");
    EXPECT_FALSE(AVDurationReader().duration(playlist));
}

// A pipe that someone holds open for writing but that never delivers (or delivers a little and then stops), like a
// device that hangs in the middle of a read.
TEST(AVDurationReader, AStalledReadGivesUpAtTheTimeLimit)
{
    TestTree tree;
    const QByteArray video = contents(makeVideo(tree, QStringLiteral("whole.mp4"), 2));
    for (const qsizetype delivered : {qsizetype(0), qsizetype(4096)}) {
        const QString fifo = tree.path(QStringLiteral("stall-%1.mp4").arg(delivered));
        ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(writer, 0);
        ASSERT_EQ(::write(writer, video.constData(), size_t(delivered)), ssize_t(delivered));

        QElapsedTimer clock;
        clock.start();
        const auto seconds = AVDurationReader().duration(fifo);
        const qint64 elapsed = clock.elapsed();
        ::close(writer);

        EXPECT_FALSE(seconds);
        EXPECT_GE(elapsed, 2900) << delivered;
        EXPECT_LT(elapsed, 10000) << delivered;
    }
}

// A stalled read that is asked to stop ends long before its time limit.
TEST(AVDurationReader, AStoppedReadEndsLongBeforeItsTimeLimit)
{
    TestTree tree;
    const QString fifo = tree.path(QStringLiteral("stall.mp4"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    const AVDurationReader reader(std::chrono::minutes(2));
    std::stop_source stop;

    QElapsedTimer clock;
    clock.start();
    auto reading = std::async(std::launch::async, [&] { return reader.duration(fifo, stop.get_token()); });
    stop.request_stop();
    ASSERT_EQ(reading.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_FALSE(reading.get());
    EXPECT_LT(clock.elapsed(), 30000);
    ::close(writer);
}

// Answers from a table, counts the reads in flight, and can hold every read at a gate until the test lets it go.
class FakeReader final : public DurationReading
{
public:
    QHash<QString, std::optional<double>> answers; // by path
    std::counting_semaphore<> *gate = nullptr;

    std::chrono::milliseconds timeLimit() const override { return std::chrono::hours(1); }

    QStringList calls() const
    {
        std::lock_guard lock(m_mutex);
        return QStringList(m_calls.cbegin(), m_calls.cend());
    }
    int started() const { return int(calls().size()); }
    int inFlight() const { return m_inFlight; }
    int maxInFlight() const { return m_maxInFlight; }

private:
    std::optional<double> readDuration(const QString &path, std::stop_token) const override
    {
        {
            std::lock_guard lock(m_mutex);
            m_calls.push_back(path);
        }
        const int now = ++m_inFlight;
        for (int seen = m_maxInFlight; now > seen && !m_maxInFlight.compare_exchange_weak(seen, now);) {
        }
        if (gate)
            gate->acquire();
        --m_inFlight;
        return answers.value(path);
    }

    mutable std::mutex m_mutex;
    // Not a QStringList: a copy handed out would share its buffer, and Qt checks whether a buffer is still shared with
    // too weak an ordering for an append on another thread.
    mutable std::vector<QString> m_calls;
    mutable std::atomic<int> m_inFlight{0};
    mutable std::atomic<int> m_maxInFlight{0};
};

// Reads like a reader whose device hangs: plain blocking reads that neither the time limit nor a stop request reach.
// Answers the number of bytes it could read as seconds. A FIFO that is held open for writing but never written to
// holds such a read for as long as the test wants.
class BlockingReader final : public DurationReading
{
public:
    std::chrono::milliseconds limit{400};

    std::chrono::milliseconds timeLimit() const override { return limit; }
    int returned() const { return m_returned; }
    int maxInFlight() const { return m_maxInFlight; }

private:
    std::optional<double> readDuration(const QString &path, std::stop_token) const override
    {
        const int now = ++m_inFlight;
        for (int seen = m_maxInFlight; now > seen && !m_maxInFlight.compare_exchange_weak(seen, now);) {
        }
        std::optional<double> answer;
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            char buffer[64];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                answer = double(n);
            ::close(fd);
        }
        --m_inFlight;
        ++m_returned;
        return answer;
    }

    mutable std::atomic<int> m_inFlight{0};
    mutable std::atomic<int> m_maxInFlight{0};
    mutable std::atomic<int> m_returned{0};
};

// A FIFO whose reads block until release(): both ends are held here, so opening it does not block and reading it
// waits for data that only release() writes.
class HungFile
{
public:
    explicit HungFile(const QString &path)
    {
        if (mkfifo(QFile::encodeName(path).constData(), 0600) == 0)
            m_writer = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK);
    }
    ~HungFile() { release(); }
    bool isReady() const { return m_writer >= 0; }
    void release()
    {
        if (m_writer < 0)
            return;
        [[maybe_unused]] const ssize_t written = ::write(m_writer, "late", 4);
        ::close(m_writer);
        m_writer = -1;
    }

private:
    int m_writer = -1;
};

Clip clipAt(const QString &relativePath, qint64 size = 1000)
{
    return Clip{QStringLiteral("/media/root/CARD/") + relativePath, relativePath, size, std::nullopt,
                QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)};
}

TEST(DurationScanner, ReadsOnlyUncachedVideosAndRemembersReadsWithoutValue)
{
    const QList<Clip> clips{clipAt(QStringLiteral("A.MP4")),  clipAt(QStringLiteral("B.mov")),
                            clipAt(QStringLiteral("C.MP4")),  clipAt(QStringLiteral("D.BRAW")),
                            clipAt(QStringLiteral("E.JPG")),  clipAt(QStringLiteral("F.ari")),
                            clipAt(QStringLiteral("G.wav")),  clipAt(QStringLiteral("H.mxf"))};
    const auto key = [&](int i) { return clips[i].ledgerKey(QStringLiteral("CARD")); };
    auto reader = std::make_shared<FakeReader>();
    reader->answers = {{clips[0].url, 2.5}, {clips[3].url, std::nullopt}, {clips[7].url, 61.0}};
    const DurationScanner::Cache cache{{key(1), 4.0}, {key(2), std::nullopt}};

    const auto result = DurationScanner(reader, 4).read(clips, QStringLiteral("CARD"), cache);

    // Photos, audio and other files are never read, also when their extension is a raw video one of another kind.
    QStringList calls = reader->calls();
    calls.sort();
    EXPECT_EQ(calls, (QStringList{clips[0].url, clips[3].url, clips[7].url}));
    EXPECT_EQ(result.byPath, (QHash<QString, double>{{QStringLiteral("A.MP4"), 2.5},
                                                      {QStringLiteral("B.mov"), 4.0},
                                                      {QStringLiteral("H.mxf"), 61.0}}));
    EXPECT_EQ(result.fresh, (DurationScanner::Cache{{key(0), 2.5}, {key(3), std::nullopt}, {key(7), 61.0}}));

    // Merged into the cache, nothing is read again.
    DurationScanner::Cache merged = cache;
    merged.insert(result.fresh);
    auto again = std::make_shared<FakeReader>();
    const auto second = DurationScanner(again, 4).read(clips, QStringLiteral("CARD"), merged);
    EXPECT_TRUE(again->calls().isEmpty());
    EXPECT_TRUE(second.fresh.isEmpty());
    EXPECT_EQ(second.byPath, result.byPath);

    // A file rewritten in place has another key and is read again.
    QList<Clip> changed = clips;
    changed[0].size += 1;
    auto third = std::make_shared<FakeReader>();
    const auto reread = DurationScanner(third, 4).read(changed, QStringLiteral("CARD"), merged);
    EXPECT_EQ(third->calls(), QStringList{clips[0].url});
    EXPECT_EQ(reread.fresh.size(), 1);
}

class DurationScannerWidth : public ::testing::TestWithParam<std::pair<qint64, int>>
{
};

TEST_P(DurationScannerWidth, BoundsTheReadsInFlightAndStartsThemInOrder)
{
    const auto [width, bound] = GetParam();
    QList<Clip> clips;
    QStringList urls;
    for (int i = 0; i < 10; ++i) {
        clips.append(clipAt(QStringLiteral("DCIM/C%1.MP4").arg(i, 4, 10, QLatin1Char('0'))));
        urls.append(clips.last().url);
    }
    std::counting_semaphore<> gate(0);
    auto reader = std::make_shared<FakeReader>();
    reader->gate = &gate;
    DurationScanner scanner(reader, width);
    auto running = std::async(std::launch::async, [&] { return scanner.read(clips, QStringLiteral("CARD"), {}); });

    // Every read waits at the gate, so exactly `bound` start; each one let through starts the next.
    for (int released = 0; released < clips.size(); ++released) {
        const int expected = std::min<int>(bound + released, int(clips.size()));
        ASSERT_TRUE(waitUntil(
            [&] { return reader->started() == expected && reader->inFlight() == expected - released; }))
            << reader->started() << " started, " << reader->inFlight() << " in flight";
        gate.release();
    }
    const DurationScanner::Result result = running.get();
    EXPECT_EQ(reader->maxInFlight(), bound);
    // The first `bound` start together; after that, one at a time in the order of the clips.
    QStringList calls = reader->calls();
    std::sort(calls.begin(), calls.begin() + bound);
    EXPECT_EQ(calls, urls);
    EXPECT_EQ(result.fresh.size(), clips.size());
}

INSTANTIATE_TEST_SUITE_P(Widths, DurationScannerWidth,
                         ::testing::Values(std::pair<qint64, int>{4, 4}, std::pair<qint64, int>{1, 1},
                                           std::pair<qint64, int>{0, 1}, std::pair<qint64, int>{-1, 1}));

TEST(DurationScanner, StartsNothingWhenNothingNeedsReading)
{
    auto reader = std::make_shared<FakeReader>();
    DurationScanner scanner(reader, 4);
    EXPECT_EQ(scanner.read({}, QStringLiteral("CARD"), {}), DurationScanner::Result{});
    const auto photos = scanner.read({clipAt(QStringLiteral("A.JPG"))}, QStringLiteral("CARD"), {});
    EXPECT_EQ(photos, DurationScanner::Result{});
    EXPECT_TRUE(reader->calls().isEmpty());
}

TEST(DurationScanner, ReadsRealFilesWithTheRealReader)
{
    TestTree tree;
    const QString video = makeVideo(tree, QStringLiteral("CARD/C0001.MP4"), 1);
    tree.write(QStringLiteral("CARD/C0002.MP4"), QByteArray("broken"));
    const QList<Clip> clips{Clip{video, QStringLiteral("C0001.MP4"), 1, std::nullopt, std::nullopt},
                            Clip{tree.path(QStringLiteral("CARD/C0002.MP4")), QStringLiteral("C0002.MP4"), 6,
                                 std::nullopt, std::nullopt}};
    const auto result =
        DurationScanner(std::make_shared<AVDurationReader>(), 4).read(clips, QStringLiteral("CARD"), {});
    ASSERT_EQ(result.byPath.size(), 1);
    EXPECT_NEAR(result.byPath.value(QStringLiteral("C0001.MP4")), 1.0, 0.1);
    EXPECT_EQ(result.fresh.size(), 2);
    EXPECT_EQ(result.fresh.value(QStringLiteral("CARD|C0002.MP4|6|nodate"), 1.0), std::nullopt);
}

// A read that never returns is abandoned after its time and counts as read without a duration. It keeps its place
// among the reads in flight until it returns, so with one place the clips after it stay unread (and out of `fresh`,
// to be asked again); with two, they are read beside it. Either way the scanner goes at once, leaving the hung read
// behind, and what that read answers when it finally returns reaches no one.
TEST(DurationScanner, AbandonsAReadThatNeverReturnsAndGoesPromptly)
{
    const struct
    {
        qint64 width;
        QStringList freshNames; // of C0001 (hung), C0002 (4 bytes), C0003 (8 bytes)
        QHash<QString, double> byPath;
        int abandonTimes; // the least time the scan takes, in abandon times
    } cases[] = {
        {1, {QStringLiteral("C0001.MP4")}, {}, 2},
        {2,
         {QStringLiteral("C0001.MP4"), QStringLiteral("C0002.MP4"), QStringLiteral("C0003.MP4")},
         {{QStringLiteral("C0002.MP4"), 4.0}, {QStringLiteral("C0003.MP4"), 8.0}},
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        TestTree tree;
        HungFile hung(tree.path(QStringLiteral("C0001.MP4")));
        ASSERT_TRUE(hung.isReady());
        tree.write(QStringLiteral("C0002.MP4"), "abcd");
        tree.write(QStringLiteral("C0003.MP4"), "abcdefgh");
        QList<Clip> clips;
        for (const char *name : {"C0001.MP4", "C0002.MP4", "C0003.MP4"})
            clips.append(Clip{tree.path(QLatin1String(name)), QLatin1String(name), 10, std::nullopt, std::nullopt});
        auto reader = std::make_shared<BlockingReader>();

        auto scanner = std::make_unique<DurationScanner>(reader, c.width);
        const qint64 abandonTime = scanner->abandonTime().count();
        EXPECT_EQ(abandonTime, 600);
        QElapsedTimer clock;
        clock.start();
        const DurationScanner::Result result = scanner->read(clips, QStringLiteral("CARD"), {});
        const qint64 scanTime = clock.elapsed();

        QStringList freshNames;
        for (auto it = result.fresh.cbegin(); it != result.fresh.cend(); ++it)
            freshNames.append(it.key().section(u'|', 1, 1));
        freshNames.sort();
        EXPECT_EQ(freshNames, c.freshNames);
        EXPECT_EQ(result.fresh.value(clips[0].ledgerKey(QStringLiteral("CARD")), 1.0), std::nullopt);
        EXPECT_EQ(result.byPath, c.byPath);
        EXPECT_GE(scanTime, c.abandonTimes * abandonTime);
        EXPECT_LT(scanTime, c.abandonTimes * abandonTime + 20000);
        EXPECT_LE(reader->maxInFlight(), c.width);
        EXPECT_EQ(reader->returned(), int(c.freshNames.size()) - 1); // all but the hung read

        clock.restart();
        scanner.reset();
        EXPECT_LT(clock.elapsed(), 10000);

        // The hung read returns only now, into a scanner that is gone.
        hung.release();
        EXPECT_TRUE(waitUntil([&] { return reader->returned() == int(c.freshNames.size()); }));
    }
}

// A stopped scan returns at once with the reads that had ended, while the others still wait at the gate.
TEST(DurationScanner, AStoppedScanReturnsWithoutWaitingForItsReads)
{
    QList<Clip> clips;
    for (int i = 0; i < 6; ++i)
        clips.append(clipAt(QStringLiteral("C%1.MP4").arg(i)));
    std::counting_semaphore<> gate(0);
    auto reader = std::make_shared<FakeReader>();
    reader->gate = &gate;
    for (const Clip &clip : clips)
        reader->answers.insert(clip.url, 1.0);
    std::stop_source stop;
    {
        DurationScanner scanner(reader, 2);
        auto running = std::async(std::launch::async,
                                  [&] { return scanner.read(clips, QStringLiteral("CARD"), {}, stop.get_token()); });
        gate.release();
        ASSERT_TRUE(waitUntil([&] { return reader->started() == 3; }));
        stop.request_stop();
        ASSERT_EQ(running.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        const DurationScanner::Result result = running.get();
        // Either of the first two reads may have been the one let through.
        EXPECT_EQ(result.fresh.size(), 1);
        ASSERT_EQ(result.byPath.size(), 1);
        EXPECT_TRUE(result.byPath.contains(QStringLiteral("C0.MP4")) || result.byPath.contains(QStringLiteral("C1.MP4")));
        EXPECT_EQ(reader->started(), 3);
    }
    // The scanner waited only briefly for the two reads at the gate; they end now, into nothing.
    gate.release(2);
    EXPECT_TRUE(waitUntil([&] { return reader->inFlight() == 0; }));
}

TEST(DurationFormatting, Texts)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        double seconds;
        const char *threshold;
        const char *shortText;
    } table[] = {
        {0, "0 seconds", "0:00"},          {0.5, "0 seconds", "0:00"},          {1, "1 second", "0:01"},
        {1.9, "1 second", "0:01"},         {2, "2 seconds", "0:02"},            {59.9, "59 seconds", "0:59"},
        {61, "61 seconds", "1:01"},        {3599, "3599 seconds", "59:59"},     {3600, "3600 seconds", "1:00:00"},
        {3725.5, "3725 seconds", "1:02:05"}, {-3, "-3 seconds", "0:00"},        {-0.5, "0 seconds", "0:00"},
        {360000, "360000 seconds", "100:00:00"},
    };
    for (const auto &row : table) {
        EXPECT_EQ(DurationFormatting::threshold(row.seconds), QLatin1String(row.threshold)) << row.seconds;
        EXPECT_EQ(DurationFormatting::shortText(row.seconds), QLatin1String(row.shortText)) << row.seconds;
    }
    for (const double odd : {inf, -inf, nan})
        EXPECT_EQ(DurationFormatting::shortText(odd), QStringLiteral("0:00"));
}

} // namespace
