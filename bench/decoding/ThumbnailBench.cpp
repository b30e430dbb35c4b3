/*
 * Times ThumbnailDecoder::decode over generated files, and the ffmpeg tool over the same clips.
 * The first benchmark to ask for the card builds it: stills are drawn and saved as JPEG, raw files
 * are assembled byte by byte as TIFF structures, and clips are encoded by the ffmpeg tool, which
 * must therefore be installed. Later benchmarks in the process reuse those files through the lists
 * of paths kept with the card. The decoder benchmarks differ only in the list and the thread count
 * they hand to one shared loop, which waits for the whole list in each iteration.
 */
#include "decoding/ThumbnailDecoder.h"

#include "support/BenchmarkRun.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent>
#include <QtEndian>

#include <atomic>

// Thumbnails of a card of mixed stills, raw photos and clips at the size a 180-point tile draws on a 2× display,
// beside `ffmpeg -ss 1 -frames:v 1` run once per clip as the floor of what one video frame costs with the tool.
namespace {

constexpr int pixelSize = 360;

// Draws the same picture on every run, since the positions and hues come from the index by modulo
// and not from a random source. At 6000 × 4000, i = 1 puts a 150 × 100 block at (1919, 729) with
// hue 37.
QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(20, 90, 200));
    gradient.setColorAt(1, QColor(240, 180, 40));
    painter.fillRect(image.rect(), gradient);
    for (int i = 0; i < 200; ++i)
        painter.fillRect(QRect((i * 7919) % width, (i * 104729) % height, width / 40, height / 40),
                         QColor::fromHsv((i * 37) % 360, 200, 220));
    return image;
}

QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    // Writes the low byte first whatever the host's byte order, as the "II" header written by
    // dng() promises.
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// One TIFF directory entry. The count is the number of values, not of bytes, and the data is
// already little-endian: three 16-bit values have count 3 and 6 bytes.
struct Entry
{
    quint16 tag, type;
    quint32 count;
    QByteArray data;
};

// Serialises one directory meant to start at `offset` from the start of the file. The entries are
// written in the order given, so callers must pass them by ascending tag, as TIFF requires.
QByteArray directory(const QList<Entry> &entries, quint32 offset)
{
    // A 2-byte entry count, 12 bytes per entry and the 4-byte link to a next directory.
    const quint32 tableSize = 2 + 12 * quint32(entries.size()) + 4;
    QByteArray table = le16(quint16(entries.size()));
    QByteArray overflow;
    for (const Entry &e : entries) {
        table += le16(e.tag) + le16(e.type) + le32(e.count);
        // A value of up to 4 bytes sits in the entry itself, padded with zeros; a longer one goes
        // after the table and the entry holds its position in the file. With 13 entries the table
        // takes 162 bytes, so the first long value lands at offset + 162.
        if (e.data.size() <= 4) {
            table += e.data + QByteArray(4 - e.data.size(), '\0');
        } else {
            table += le32(offset + tableSize + quint32(overflow.size()));
            overflow += e.data;
        }
    }
    // The zero link ends the chain of directories, so the raw one is reached through tag 330
    // alone.
    return table + le32(0) + overflow;
}

// A DNG laid out as converters write one: a full JPEG preview first, a 16-bit Bayer mosaic in a sub-directory.
QByteArray dng(const QImage &preview, quint32 rawWidth, quint32 rawHeight)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    preview.save(&buffer, "JPEG", 90);
    // Even lengths here and for the mosaic keep what follows on even offsets, as TIFF asks of
    // directories.
    if (jpeg.size() % 2)
        jpeg += '\0';
    const QByteArray mosaic(int(rawWidth * rawHeight * 2), '\x10');
    // The file runs: 8-byte header, JPEG, mosaic, first directory, raw directory. Each offset is
    // the sum of the sizes before it, so a change of order must be made here and in the assembly
    // below.
    const quint32 rawOffset = 8 + quint32(jpeg.size());
    const quint32 first = rawOffset + quint32(mosaic.size());
    auto s = [](quint16 tag, std::initializer_list<quint16> v) {
        QByteArray d;
        for (quint16 x : v)
            d += le16(x);
        return Entry{tag, 3, quint32(v.size()), d};
    };
    auto l = [](quint16 tag, quint32 v) { return Entry{tag, 4, 1, le32(v)}; };
    auto firstEntries = [&](quint32 sub) {
        return QList<Entry>{l(254, 1), l(256, quint32(preview.width())), l(257, quint32(preview.height())),
                            s(258, {8, 8, 8}), s(259, {7}), s(262, {6}), l(273, 8), s(274, {1}), s(277, {3}),
                            l(278, quint32(preview.height())), l(279, quint32(jpeg.size())), l(330, sub),
                            Entry{50706, 1, 4, QByteArray("\x01\x04\x00\x00", 4)}};
    };
    // The first directory must name the position of the raw one, which depends on its own size. A
    // trial with 0 settles that: the link is always 4 bytes inline, so the size is the same (168
    // bytes) with the real value.
    const quint32 firstSize = quint32(directory(firstEntries(0), first).size());
    const quint32 raw = first + firstSize + (firstSize % 2);
    QByteArray file = QByteArray("II") + le16(42) + le32(first) + jpeg + mosaic + directory(firstEntries(raw), first);
    // Mirrors the `firstSize % 2` term in `raw`; without it the sub-directory could start one byte
    // before the offset written for it.
    if (file.size() % 2)
        file += '\0';
    file += directory({l(254, 0), l(256, rawWidth), l(257, rawHeight), s(258, {16}), s(259, {1}), s(262, {32803}),
                       l(273, rawOffset), s(277, {1}), l(278, rawHeight), l(279, quint32(mosaic.size())),
                       s(33421, {2, 2}), Entry{33422, 1, 4, QByteArray("\x00\x01\x01\x02", 4)}},
                      raw);
    return file;
}

void ffmpeg(const QStringList &arguments)
{
    // Waits for the tool to exit. A tool that cannot start or crashes gives a negative code, so it
    // ends the run here too.
    if (QProcess::execute(QStringLiteral("ffmpeg"), arguments) != 0)
        qFatal("ffmpeg failed");
}

struct Card
{
    QTemporaryDir dir{QStringLiteral("/var/tmp/orvel-bench-thumbnails-XXXXXX")};
    QStringList stills, raws, clips;
};

// Builds the card on the first call and returns the same one afterwards. Callers fetch it before
// their timing loop, so the building is not measured.
const Card &card()
{
    // QCoreApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "bench_decoding";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    static Card card;
    // The initialiser of a static runs once, which is what keeps later calls from writing the
    // files again.
    static const bool made = [] {
        BenchmarkRun::removeAtEnd(card.dir);
        QDir().mkpath(card.dir.filePath(QStringLiteral("DCIM")));
        const QImage large = picture(6000, 4000);
        for (int i = 0; i < 10; ++i) {
            const QString path = card.dir.filePath(QStringLiteral("DCIM/IMG_%1.JPG").arg(i));
            large.save(path, "JPEG", 90);
            card.stills.append(path);
        }
        const QImage preview = picture(3000, 2000);
        const QByteArray raw = dng(preview, 600, 400);
        for (int i = 0; i < 10; ++i) {
            const QString path = card.dir.filePath(QStringLiteral("DCIM/RAW_%1.DNG").arg(i));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(raw) != raw.size())
                qFatal("cannot write the bench card");
            card.raws.append(path);
        }
        // Keyframes are at most 50 frames apart, 2 s at 25 frames per second, so a frame at 1 s
        // may need the frames before it decoded first.
        for (int i = 0; i < 6; ++i) {
            const QString path = card.dir.filePath(QStringLiteral("CLIP/C%1.MP4").arg(i));
            QDir().mkpath(QFileInfo(path).absolutePath());
            ffmpeg({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                    QStringLiteral("-i"), QStringLiteral("testsrc2=duration=10:size=1920x1080:rate=25"),
                    QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                    QStringLiteral("veryfast"), QStringLiteral("-g"), QStringLiteral("50"), QStringLiteral("-pix_fmt"),
                    QStringLiteral("yuv420p"), QStringLiteral("-y"), path});
            card.clips.append(path);
        }
        // ProRes codes each frame on its own, unlike the clips above. The CLIP folder already
        // exists from the previous loop.
        for (int i = 0; i < 2; ++i) {
            const QString path = card.dir.filePath(QStringLiteral("CLIP/A%1.MOV").arg(i));
            ffmpeg({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                    QStringLiteral("-i"), QStringLiteral("testsrc2=duration=3:size=1920x1080:rate=25"),
                    QStringLiteral("-c:v"), QStringLiteral("prores_ks"), QStringLiteral("-profile:v"),
                    QStringLiteral("1"), QStringLiteral("-y"), path});
            card.clips.append(path);
        }
        return true;
    }();
    Q_UNUSED(made);
    return card;
}

QStringList mixed()
{
    return card().stills + card().raws + card().clips;
}

void decodeAll(benchmark::State &state, const QStringList &files, int threads)
{
    // A pool of its own, so that `threads` alone bounds how many decodes run at once.
    QThreadPool pool;
    pool.setMaxThreadCount(threads);
    // Atomic because the workers count into it together. They hold it by reference, which the wait
    // in every iteration keeps valid.
    std::atomic<int> failures = 0;
    for (auto _ : state) {
        QList<QFuture<void>> running;
        for (const QString &file : files) {
            running.append(QtConcurrent::run(&pool, [&failures, file] {
                if (ThumbnailDecoder::decode(file, pixelSize).isNull())
                    ++failures;
            }));
        }
        for (QFuture<void> &future : running)
            future.waitForFinished();
    }
    // One failed decode in any iteration marks the whole benchmark as failed, since a quick
    // failure would pass for a fast thumbnail.
    if (failures > 0)
        state.SkipWithError("a thumbnail could not be made");
    state.SetItemsProcessed(state.iterations() * files.size());
}

} // namespace

static void BM_MixedCard(benchmark::State &state)
{
    decodeAll(state, mixed(), int(state.range(0)));
}
// The argument is the thread count. Wall time is needed because the decoding runs on pool threads
// while the benchmark's own thread mostly waits.
BENCHMARK(BM_MixedCard)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_Stills(benchmark::State &state)
{
    decodeAll(state, card().stills, 1);
}
BENCHMARK(BM_Stills)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_Raws(benchmark::State &state)
{
    decodeAll(state, card().raws, 1);
}
BENCHMARK(BM_Raws)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_Clips(benchmark::State &state)
{
    decodeAll(state, card().clips, 1);
}
BENCHMARK(BM_Clips)->Unit(benchmark::kMillisecond)->UseRealTime();

// The ffmpeg tool, once per clip: process start, probe, seek to 1 s, decode and scale one frame.
static void BM_FfmpegToolPerClip(benchmark::State &state)
{
    const QStringList clips = card().clips;
    for (auto _ : state) {
        // One clip after another, as BM_Clips does with its single thread. The scale filter makes
        // 1920 × 1080 into 360 × 202, as -2 keeps the shape with an even height, and the null
        // output discards the frame.
        for (const QString &clip : clips)
            ffmpeg({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-ss"), QStringLiteral("1"),
                    QStringLiteral("-i"), clip, QStringLiteral("-frames:v"), QStringLiteral("1"),
                    QStringLiteral("-vf"), QStringLiteral("scale=%1:-2").arg(pixelSize), QStringLiteral("-f"),
                    QStringLiteral("null"), QStringLiteral("-")});
    }
    state.SetItemsProcessed(state.iterations() * clips.size());
}
// The work happens in child processes, whose processor time the benchmark's thread does not show,
// hence wall time.
BENCHMARK(BM_FfmpegToolPerClip)->Unit(benchmark::kMillisecond)->UseRealTime();
