#include "app/ModelFixture.h"
#include "engine/OffloadSession.h"
#include "orvel/RunningApp.h"
#include "support/BenchmarkSetup.h"
#include "support/WidgetBenchmarks.h"
#include "ui/main/ClipsListView.h"
#include "ui/main/ClipsStageView.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MediaStageGrid.h"
#include "ui/main/models/ClipsListModel.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

// What the user sees in the grid while a card is copied: every quarter second, the share of the tiles in view that
// show their picture rather than a placeholder. A card of photos is offloaded through the running application (its
// model, window, copier and verifier) with the grid following the copy, as it does for the user. The card is a folder
// under /media (the watcher accepts cards only under the removable-media roots, so this program runs as root); its
// files are dropped from the page cache once written, so that the copy and the pictures read them from the disk.
namespace {

constexpr int sampleMsecs = 250;

// A photo-like picture: soft shapes and a little grain, which a JPEG encoder compresses about as it does a photo.
QImage photo(QSize size, int grain, quint32 seed)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    image.fill(QColor::fromHsv(int(random.bounded(360)), 80, 200));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < 60; ++i) {
            painter.setBrush(QColor::fromHsv(int(random.bounded(360)), int(random.bounded(255)), int(random.bounded(255))));
            const int w = int(random.bounded(size.width() / 3)) + 8;
            const int h = int(random.bounded(size.height() / 3)) + 8;
            painter.drawEllipse(int(random.bounded(size.width())) - w / 2, int(random.bounded(size.height())) - h / 2, w,
                                h);
        }
    }
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int g = int(random.bounded(2 * grain)) - grain;
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + g, 0, 255), std::clamp(qGreen(p) + g, 0, 255),
                           std::clamp(qBlue(p) + g, 0, 255));
        }
    }
    return image;
}

QByteArray jpeg(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", quality);
    return bytes;
}

// The JPEG with an Exif block that carries a 160 × 120 preview of it, as a camera writes one.
QByteArray withExifPreview(const QByteArray &photoJpeg, const QImage &image)
{
    const QByteArray preview = jpeg(image.scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 80);
    QByteArray tiff;
    const auto u16 = [&tiff](quint16 v) { tiff.append(char(v & 0xff)).append(char(v >> 8)); };
    const auto u32 = [&tiff](quint32 v) {
        for (int i = 0; i < 4; ++i)
            tiff.append(char((v >> (8 * i)) & 0xff));
    };
    const auto entry = [&](quint16 tag, quint16 type, quint32 count, quint32 value) {
        u16(tag);
        u16(type);
        u32(count);
        u32(value);
    };
    tiff.append("II*\0", 4);
    u32(8);
    // IFD0: the orientation, then IFD1 at 26.
    u16(1);
    entry(0x0112, 3, 1, 1);
    u32(26);
    // IFD1 at 26: a JPEG preview right after it (26 + 2 + 3 × 12 + 4 = 68).
    u16(3);
    entry(0x0103, 3, 1, 6);
    entry(0x0201, 4, 1, 68);
    entry(0x0202, 4, 1, quint32(preview.size()));
    u32(0);
    tiff.append(preview);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xff\xe1", 2);
    segment.append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xff)).append(payload);
    return photoJpeg.left(2) + segment + photoJpeg.mid(2);
}

struct CardSpec
{
    int count;
    QSize size;
    int grain;
    int quality;
    bool exifPreview;
};

// Writes the card's photos (a few different pictures, repeated), forces them to the disk and drops them from the
// cache. Returns the card's bytes, 0 when it could not be written.
qint64 writeCard(const CardFolder &card, const CardSpec &spec)
{
    QList<QByteArray> pictures;
    for (quint32 seed = 1; seed <= 4; ++seed) {
        const QImage image = photo(spec.size, spec.grain, seed);
        const QByteArray bytes = jpeg(image, spec.quality);
        pictures.append(spec.exifPreview ? withExifPreview(bytes, image) : bytes);
    }
    qint64 total = 0;
    for (int i = 0; i < spec.count; ++i) {
        const QString path = card.root()
                             + QStringLiteral("/DCIM/%1MSDCF/DSC%2.JPG").arg(100 + i / 999).arg(i + 1, 5, 10, QLatin1Char('0'));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        const QByteArray &bytes = pictures.at(i % pictures.size());
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
            return 0;
        ::fdatasync(file.handle());
        ::posix_fadvise(file.handle(), 0, 0, POSIX_FADV_DONTNEED);
        total += bytes.size();
    }
    return total;
}

// Processor seconds used so far by `who` (the process, or the calling thread).
double cpuSeconds(int who)
{
    rusage usage{};
    ::getrusage(who, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The share of the tiles in view that show their picture now.
double pictureShare(const MediaStageGrid &grid)
{
    const auto [first, last] = grid.shownRange();
    if (last < first)
        return 0;
    int pictures = 0;
    for (int i = first; i <= last; ++i)
        if (!grid.tileState(grid.tileID(i)).thumbnail.isNull())
            ++pictures;
    return double(pictures) / (last - first + 1);
}

} // namespace

// One offload of a card of photos shown as a grid, or as the list (without pictures, the list's own default): what the
// copy loses to the pictures is the difference of their speeds. Counters of the grid: "min_share" (the lowest share of
// tiles in view with a picture over the samples after the first second), "mean_share", "samples_at_3_in_4" (the part of
// those samples where at least three tiles in four showed their picture), "tiles_in_view", "samples"; of both:
// "MB_per_s" and "files_per_s" (the whole run, copy and verification, from the click to the end), "cpu_s" and
// "main_thread_cpu_s" (the processor time the process and its main thread used in that time).
static void BM_PicturesWhileCopying(benchmark::State &state)
{
    if (::geteuid() != 0) {
        state.SkipWithError("cards are folders under /media, which needs root");
        return;
    }
    const CardSpec spec = state.range(0) == 0 ? CardSpec{300, {6000, 4000}, 8, 86, true}
                                              : CardSpec{3000, {1024, 768}, 6, 85, false};
    for (auto _ : state) {
        state.PauseTiming();
        CardFolder card;
        QTemporaryDir destination(QStringLiteral("/var/tmp/orvel-bench-XXXXXX"));
        const qint64 cardBytes = card.isValid() && destination.isValid() ? writeCard(card, spec) : 0;
        if (cardBytes == 0) {
            state.SkipWithError("the card could not be written");
            return;
        }
        BenchmarkSetup bench(destination.path());
        const bool asGrid = state.range(2) == 0;
        RunningApp::Setup setup = bench.setup({}, [asGrid](AppModel &model) {
            model.settings().setMediaLayout(asGrid ? MediaLayout::grid : MediaLayout::list);
        });
        setup.motion = true;
        RunningApp app(setup);
        if (state.range(1) != 0)
            app.window->resize(1920, 1080);
        if (!QTest::qWaitForWindowExposed(app.window)) {
            state.SkipWithError("the window did not show");
            return;
        }
        bench.mount(card.root(), QStringLiteral("BENCH"));
        auto *stage = app.window->findChild<ClipsStageView *>(QStringLiteral("mediaStage"));
        if (!stage || !QTest::qWaitFor(
                [&] {
                    return app.model->offloadController().offloadBlocker() == std::nullopt
                        && !app.model->cardController().isScanning()
                        && (asGrid ? stage->grid()->isVisible() && stage->grid()->count() == spec.count
                                   : stage->list()->isVisible()
                                         && stage->list()->listModel()->rowCount() >= spec.count);
                },
                120000)) {
            state.SkipWithError("the card never showed as a grid or list");
            return;
        }
        MediaStageGrid &grid = *stage->grid();
        QList<double> shares;
        int tilesInView = 0;
        QElapsedTimer run;
        QTimer sampler;
        sampler.setInterval(sampleMsecs);
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            if (!asGrid || run.elapsed() < 1000)
                return;
            shares.append(pictureShare(grid));
            const auto [first, last] = grid.shownRange();
            tilesInView = std::max(tilesInView, last - first + 1);
        });
        state.ResumeTiming();

        const double processCpuBefore = cpuSeconds(RUSAGE_SELF);
        const double windowCpuBefore = cpuSeconds(RUSAGE_THREAD);
        run.start();
        sampler.start();
        if (!app.clickOffload(10000)) {
            state.SkipWithError("the offload did not start");
            return;
        }
        // The loop runs as the application's own does: QTest::qWaitFor sleeps between its turns, which would hold
        // back every answer the copy and the pictures send to the window.
        OffloadSession *session = app.model->cardController().session().get();
        QEventLoop loop;
        QObject::connect(session, &OffloadSession::phaseChanged, &loop, [&] {
            if (session->phase() == OffloadSession::Phase::finished)
                loop.quit();
        });
        QTimer::singleShot(1200000, &loop, &QEventLoop::quit);
        if (session->phase() != OffloadSession::Phase::finished)
            loop.exec();
        const bool finished = session->phase() == OffloadSession::Phase::finished;
        const double seconds = double(run.nsecsElapsed()) / 1e9;
        sampler.stop();
        const double processCpu = cpuSeconds(RUSAGE_SELF) - processCpuBefore;
        const double windowCpu = cpuSeconds(RUSAGE_THREAD) - windowCpuBefore;

        state.PauseTiming();
        if (!finished || app.model->cardController().session()->summary()->copied != spec.count
            || (asGrid && shares.isEmpty())) {
            state.SkipWithError("the offload did not copy every photo");
            return;
        }
        if (asGrid) {
            double sum = 0;
            int atThreeInFour = 0;
            for (const double share : std::as_const(shares)) {
                sum += share;
                if (share >= 0.75)
                    ++atThreeInFour;
            }
            state.counters["min_share"] = *std::min_element(shares.begin(), shares.end());
            state.counters["mean_share"] = sum / double(shares.size());
            state.counters["samples_at_3_in_4"] = double(atThreeInFour) / double(shares.size());
            state.counters["samples"] = double(shares.size());
            state.counters["tiles_in_view"] = tilesInView;
        }
        state.counters["MB_per_s"] = double(cardBytes) / 1e6 / seconds;
        state.counters["files_per_s"] = spec.count / seconds;
        state.counters["cpu_s"] = processCpu;
        state.counters["main_thread_cpu_s"] = windowCpu;
        state.ResumeTiming();
    }
}
// The card, the window, then the layout. Card 0: 300 camera photos of about 3.8 MB with an Exif preview; card 1: 3,000
// small photos of about 0.1 MB without one. Window 0: its default size; window 1: 1920 × 1080. Layout 0: the grid;
// layout 1: the list.
BENCHMARK(BM_PicturesWhileCopying)
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
