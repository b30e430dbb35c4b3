#include "scanning/AVDurationReader.h"
#include "scanning/DurationFormatting.h"
#include "scanning/DurationScanner.h"
#include "support/TestTree.h"
#include "MediaSamples.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QSemaphore>
#include <QTest>
#include <QtConcurrent>

#include <atomic>
#include <cmath>
#include <limits>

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

// Answers from a table, counts the reads in flight, and can hold every read at a gate until the test lets it go.
class FakeReader final : public DurationReading
{
public:
    QHash<QString, std::optional<double>> answers; // by path
    QSemaphore *gate = nullptr;

    std::optional<double> duration(const QString &path) const override
    {
        {
            QMutexLocker lock(&m_mutex);
            m_calls.append(path);
        }
        const int now = ++m_inFlight;
        for (int seen = m_maxInFlight; now > seen && !m_maxInFlight.compare_exchange_weak(seen, now);) {
        }
        if (gate)
            gate->acquire();
        --m_inFlight;
        return answers.value(path);
    }

    QStringList calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    int started() const { return int(calls().size()); }
    int inFlight() const { return m_inFlight; }
    int maxInFlight() const { return m_maxInFlight; }

private:
    mutable QMutex m_mutex;
    mutable QStringList m_calls;
    mutable std::atomic<int> m_inFlight{0};
    mutable std::atomic<int> m_maxInFlight{0};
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
    FakeReader reader;
    reader.answers = {{clips[0].url, 2.5}, {clips[3].url, std::nullopt}, {clips[7].url, 61.0}};
    const DurationScanner::Cache cache{{key(1), 4.0}, {key(2), std::nullopt}};

    const auto result = DurationScanner::read(clips, QStringLiteral("CARD"), cache, reader, 4);

    // Photos, audio and other files are never read, also when their extension is a raw video one of another kind.
    QStringList calls = reader.calls();
    calls.sort();
    EXPECT_EQ(calls, (QStringList{clips[0].url, clips[3].url, clips[7].url}));
    EXPECT_EQ(result.byPath, (QHash<QString, double>{{QStringLiteral("A.MP4"), 2.5},
                                                      {QStringLiteral("B.mov"), 4.0},
                                                      {QStringLiteral("H.mxf"), 61.0}}));
    EXPECT_EQ(result.fresh, (DurationScanner::Cache{{key(0), 2.5}, {key(3), std::nullopt}, {key(7), 61.0}}));

    // Merged into the cache, nothing is read again.
    DurationScanner::Cache merged = cache;
    merged.insert(result.fresh);
    FakeReader again;
    const auto second = DurationScanner::read(clips, QStringLiteral("CARD"), merged, again, 4);
    EXPECT_TRUE(again.calls().isEmpty());
    EXPECT_TRUE(second.fresh.isEmpty());
    EXPECT_EQ(second.byPath, result.byPath);

    // A file rewritten in place has another key and is read again.
    QList<Clip> changed = clips;
    changed[0].size += 1;
    FakeReader third;
    DurationScanner::read(changed, QStringLiteral("CARD"), merged, third, 4);
    EXPECT_EQ(third.calls(), QStringList{clips[0].url});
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
    QSemaphore gate;
    FakeReader reader;
    reader.gate = &gate;
    QFuture<DurationScanner::Result> running = QtConcurrent::run(
        [&] { return DurationScanner::read(clips, QStringLiteral("CARD"), {}, reader, width); });

    // Every read waits at the gate, so exactly `bound` start; each one let through starts the next.
    for (int released = 0; released < clips.size(); ++released) {
        const int expected = std::min<int>(bound + released, int(clips.size()));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return reader.started() == expected && reader.inFlight() == expected - released; }, 5000))
            << reader.started() << " started, " << reader.inFlight() << " in flight";
        gate.release();
    }
    running.waitForFinished();
    EXPECT_EQ(reader.maxInFlight(), bound);
    // The first `bound` start together; after that, one at a time in the order of the clips.
    QStringList calls = reader.calls();
    std::sort(calls.begin(), calls.begin() + bound);
    EXPECT_EQ(calls, urls);
    EXPECT_EQ(running.result().fresh.size(), clips.size());
}

INSTANTIATE_TEST_SUITE_P(Widths, DurationScannerWidth,
                         ::testing::Values(std::pair<qint64, int>{4, 4}, std::pair<qint64, int>{1, 1},
                                           std::pair<qint64, int>{0, 1}, std::pair<qint64, int>{-1, 1}));

TEST(DurationScanner, StartsNothingWhenNothingNeedsReading)
{
    FakeReader reader;
    EXPECT_EQ(DurationScanner::read({}, QStringLiteral("CARD"), {}, reader, 4), DurationScanner::Result{});
    const auto photos = DurationScanner::read({clipAt(QStringLiteral("A.JPG"))}, QStringLiteral("CARD"), {}, reader, 4);
    EXPECT_EQ(photos, DurationScanner::Result{});
    EXPECT_TRUE(reader.calls().isEmpty());
}

TEST(DurationScanner, ReadsRealFilesWithTheRealReader)
{
    TestTree tree;
    const QString video = makeVideo(tree, QStringLiteral("CARD/C0001.MP4"), 1);
    tree.write(QStringLiteral("CARD/C0002.MP4"), QByteArray("broken"));
    const QList<Clip> clips{Clip{video, QStringLiteral("C0001.MP4"), 1, std::nullopt, std::nullopt},
                            Clip{tree.path(QStringLiteral("CARD/C0002.MP4")), QStringLiteral("C0002.MP4"), 6,
                                 std::nullopt, std::nullopt}};
    const auto result = DurationScanner::read(clips, QStringLiteral("CARD"), {}, AVDurationReader(), 4);
    ASSERT_EQ(result.byPath.size(), 1);
    EXPECT_NEAR(result.byPath.value(QStringLiteral("C0001.MP4")), 1.0, 0.1);
    EXPECT_EQ(result.fresh.size(), 2);
    EXPECT_EQ(result.fresh.value(QStringLiteral("CARD|C0002.MP4|6|nodate"), 1.0), std::nullopt);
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
