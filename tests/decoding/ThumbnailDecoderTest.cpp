#include "decoding/StillThumbnail.h"
#include "decoding/ThumbnailDecoder.h"
#include "decoding/VideoThumbnail.h"
#include "decoding/DngFixture.h"
#include "decoding/HeifFixture.h"
#include "decoding/MediaFixtures.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <array>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include <sys/stat.h>
#include <time.h>

using namespace MediaFixtures;

namespace {

// The processor time this test program has used so far, in milliseconds: what a decode's own work costs, however
// busy the machine is around it.
qint64 processorMsecs()
{
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return qint64(used.tv_sec) * 1000 + used.tv_nsec / 1000000;
}

// A decode that loops on damaged bytes is a fault; one that a loaded machine merely slows is not.
constexpr qint64 decodeWorkMsecs = 4000;

// Made once for the whole program: encoding is the slow part of these tests.
class Card : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        tree = new TestTree;
        jpeg = still(*tree, QStringLiteral("DCIM/IMG_0001.JPG"), 1600, 1200, "JPEG");
        png = still(*tree, QStringLiteral("DCIM/SCREEN.png"), 300, 500, "PNG");
        mp4 = h264(*tree, QStringLiteral("CLIP/C0001.MP4"), QStringLiteral("640x360"), 3);
        mov = video(*tree, QStringLiteral("CLIP/A001.MOV"), QStringLiteral("320x240"), 1.2,
                    {QStringLiteral("-c:v"), QStringLiteral("prores_ks"), QStringLiteral("-profile:v"),
                     QStringLiteral("0")});
        anamorphic = h264(*tree, QStringLiteral("CLIP/ANA.MP4"), QStringLiteral("400x300"), 2,
                          {QStringLiteral("-vf"), QStringLiteral("setsar=2")});
        dng = tree->write(QStringLiteral("DCIM/IMG_0002.DNG"), DngFixture::make(picture(640, 480)));
        portrait = tree->write(QStringLiteral("CLIP/PHONE.MP4"), turnedQuarter(contents(mp4)));
        turnedDng = tree->write(QStringLiteral("DCIM/IMG_0003.DNG"), DngFixture::make(picture(640, 480), 6));
        tiff = still(*tree, QStringLiteral("DCIM/IMG_0004.TIF"), 400, 300, "TIFF");
        heic = tree->path(QStringLiteral("DCIM/IMG_0005.HEIC"));
        heicMade = HeifFixture::write(heic, picture(640, 480));
        heicWithThumbnail = tree->path(QStringLiteral("DCIM/IMG_0006.HEIC"));
        heicWithThumbnailMade = HeifFixture::write(heicWithThumbnail, picture(1280, 960), 320);
    }
    static void TearDownTestSuite()
    {
        delete tree;
        tree = nullptr;
    }

    static inline TestTree *tree = nullptr;
    static inline QString jpeg, png, mp4, mov, anamorphic, portrait, dng, turnedDng, tiff, heic, heicWithThumbnail;
    static inline bool heicMade = false, heicWithThumbnailMade = false;
};

// The PNG chunk checksum (CRC-32, reflected, polynomial 0xEDB88320).
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

int longerSide(const QImage &image)
{
    return std::max(image.width(), image.height());
}

TEST_F(Card, EveryKindComesOutAtTheSizeAskedForWithItsProportions)
{
    struct Case
    {
        QString path;
        int pixels;
        QSize expected;
    };
    const QList<Case> cases{
        {jpeg, 288, {288, 216}},        // 4:3, scaled inside the JPEG decoder
        {png, 180, {108, 180}},         // portrait
        {png, 1000, {300, 500}},        // never enlarged
        {mp4, 288, {288, 162}},         // 16:9
        {mov, 180, {180, 135}},         // ProRes in QuickTime
        {anamorphic, 288, {288, 108}},  // 400 × 2 : 300 shown wide
        {portrait, 288, {162, 288}},    // a phone's portrait clip, turned upright
        {dng, 160, {160, 120}},         // the embedded preview
        {turnedDng, 160, {120, 160}},   // turned upright by the camera's orientation
        {tiff, 180, {180, 135}},        // through Qt's TIFF plugin
        {heic, 180, {180, 135}},        // a phone's HEIC through libheif
        {heicWithThumbnail, 288, {288, 216}}, // from its stored thumbnail, which fills the size shown
        {heicWithThumbnail, 100, {100, 75}},
    };
    ASSERT_TRUE(heicMade);
    ASSERT_TRUE(heicWithThumbnailMade);
    for (const Case &c : cases) {
        const QImage image = ThumbnailDecoder::decode(c.path, c.pixels);
        ASSERT_FALSE(image.isNull()) << qPrintable(c.path);
        EXPECT_EQ(image.size(), c.expected) << qPrintable(c.path);
        EXPECT_LE(longerSide(image), c.pixels);
    }
}

TEST_F(Card, AFrameOfAVideoShowsItsPictureNotBlack)
{
    const QImage image = ThumbnailDecoder::decode(mp4, 160);
    ASSERT_FALSE(image.isNull());
    // testsrc2 is colourful all over; a frame that never decoded would be uniform.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 8) {
        for (int x = 0; x < image.width(); x += 8)
            colours.insert(image.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 20);
}

TEST(VideoFrameTime, OneSecondInOrTheMiddleOfAShorterClip)
{
    EXPECT_EQ(VideoThumbnail::frameTime(10), 1.0);
    EXPECT_EQ(VideoThumbnail::frameTime(2), 1.0);
    EXPECT_EQ(VideoThumbnail::frameTime(1.2), 0.6);
    EXPECT_EQ(VideoThumbnail::frameTime(0), 0.0);
    EXPECT_EQ(VideoThumbnail::frameTime(-3), 0.0);
    EXPECT_EQ(VideoThumbnail::frameTime(std::nan("")), 0.0);
}

TEST(StillFitting, TheLongerSideBecomesThePixelSize)
{
    EXPECT_EQ(StillThumbnail::fittedSize({4000, 3000}, 360), QSize(360, 270));
    EXPECT_EQ(StillThumbnail::fittedSize({3000, 4000}, 360), QSize(270, 360));
    EXPECT_EQ(StillThumbnail::fittedSize({100, 50}, 360), QSize(100, 50));
    EXPECT_EQ(StillThumbnail::fittedSize({100000, 1}, 100), QSize(100, 1));
    EXPECT_TRUE(StillThumbnail::fittedSize({0, 10}, 100).isEmpty());
    EXPECT_TRUE(StillThumbnail::fittedSize({10, 10}, 0).isEmpty());
}

// Broken and hostile files: a right-sized picture or none, quickly, and never a crash.
TEST_F(Card, TruncatedRandomAndHostileFilesGiveAPictureOrNothing)
{
    QList<QString> files;
    for (const QString &source : {jpeg, png, mp4, mov, dng, tiff, heic}) {
        const qint64 size = QFileInfo(source).size();
        const QString name = QFileInfo(source).fileName();
        for (const qint64 cut : {qint64(0), qint64(16), qint64(1024), size / 3, size / 2, size - 1})
            files.append(truncated(*tree, source, QStringLiteral("cut/%1_%2.%3").arg(QFileInfo(name).baseName()).arg(cut)
                                                       .arg(QFileInfo(name).suffix()),
                                   cut));
    }
    QRandomGenerator random(24);
    for (const char *extension : {"jpg", "png", "heic", "mp4", "mov", "mts", "cr3", "cr2", "arw", "nef", "raf", "dng",
                                  "orf", "rw2"}) {
        for (int i = 0; i < 3; ++i) {
            QByteArray noise(1 + int(random.bounded(200000)), '\0');
            random.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
            files.append(tree->write(QStringLiteral("noise/%1.%2").arg(i).arg(QLatin1String(extension)), noise));
        }
    }
    // A container's magic followed by garbage, and a raw's header followed by garbage.
    files.append(tree->write(QStringLiteral("hostile/box.mp4"),
                             QByteArray("\x00\x00\x00\x18" "ftypisom", 12) + QByteArray(5000, '\xff')));
    files.append(tree->write(QStringLiteral("hostile/tiff.nef"), QByteArray("II*\0\x08\0\0\0", 8) + QByteArray(5000, '\x7f')));
    for (const QString &file : files) {
        const qint64 before = processorMsecs();
        const QImage image = ThumbnailDecoder::decode(file, 200);
        if (!image.isNull()) {
            EXPECT_LE(longerSide(image), 200) << qPrintable(file);
        }
        EXPECT_LT(processorMsecs() - before, decodeWorkMsecs) << qPrintable(file);
    }
}

// Real files with a few bytes changed reach far deeper into the parsers and decoders than noise does.
TEST_F(Card, RealFilesWithDamagedBytesGiveAPictureOrNothing)
{
    QRandomGenerator random(2412);
    for (const QString &source : {jpeg, mp4, mov, dng}) {
        const QByteArray original = contents(source);
        for (int variant = 0; variant < 25; ++variant) {
            QByteArray damaged = original;
            const int changes = 1 + int(random.bounded(40));
            for (int i = 0; i < changes; ++i) {
                // Mostly in the headers, where sizes, offsets and counts live.
                const qint64 span = random.bounded(4) == 0 ? damaged.size() : std::min<qint64>(damaged.size(), 4096);
                damaged[int(random.bounded(span))] = char(random.bounded(256));
            }
            const QString path = tree->write(
                QStringLiteral("damaged/%1_%2.%3").arg(QFileInfo(source).baseName()).arg(variant).arg(QFileInfo(source).suffix()),
                damaged);
            const qint64 before = processorMsecs();
            const QImage image = ThumbnailDecoder::decode(path, 200);
            if (!image.isNull()) {
                EXPECT_LE(longerSide(image), 200) << qPrintable(path);
            }
            EXPECT_LT(processorMsecs() - before, decodeWorkMsecs) << qPrintable(path);
        }
    }
}

TEST_F(Card, APictureThatClaimsAHugeSizeIsNotDecoded)
{
    // A PNG header that declares 100000 × 100000 pixels: refused before anything is allocated.
    QByteArray header = contents(png).left(33);
    qToBigEndian<quint32>(100000, header.data() + 16);
    qToBigEndian<quint32>(100000, header.data() + 20);
    // With its checksum made right, so the size itself is what is refused.
    qToBigEndian<quint32>(crc32(header.mid(12, 17)), header.data() + 29);
    const QString path = tree->write(QStringLiteral("hostile/huge.png"), header + contents(png).mid(33));
    EXPECT_TRUE(ThumbnailDecoder::decode(path, 200).isNull());
}

TEST_F(Card, APlaylistDisguisedAsAVideoOpensNothingElse)
{
    // An HLS playlist names another file on the card; only the file itself may ever be opened.
    const QString playlist = tree->write(QStringLiteral("hostile/list.mp4"),
                                         "#EXTM3U\n#EXT-X-TARGETDURATION:3\n#EXTINF:3,\n" + mp4.toUtf8() +
                                             "\n#EXT-X-ENDLIST\n");
    EXPECT_TRUE(ThumbnailDecoder::decode(playlist, 200).isNull());
}

TEST_F(Card, ThingsThatAreNotRegularFilesAreNeverRead)
{
    tree->makeFolder(QStringLiteral("hostile"));
    const QString fifo = tree->path(QStringLiteral("hostile/pipe.mp4"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = tree->makeFolder(QStringLiteral("hostile/folder.jpg"));
    // Opening a pipe nobody writes to would never return: the decodes run on a thread of their own, so that such a
    // hang fails here instead of stopping the test program.
    auto decoded = std::make_shared<std::promise<std::array<bool, 3>>>();
    std::future<std::array<bool, 3>> nothing = decoded->get_future();
    std::thread([decoded, fifo, folder, absent = tree->path(QStringLiteral("absent.jpg"))] {
        decoded->set_value({ThumbnailDecoder::decode(fifo, 200).isNull(), ThumbnailDecoder::decode(folder, 200).isNull(),
                            ThumbnailDecoder::decode(absent, 200).isNull()});
    }).detach();
    ASSERT_EQ(nothing.wait_for(std::chrono::seconds(30)), std::future_status::ready)
        << "decoding a pipe, a folder or a missing file hung";
    EXPECT_EQ(nothing.get(), (std::array<bool, 3>{true, true, true}));
}

TEST_F(Card, AStopRequestOrNoTimeLeftEndsAVideoWithoutAPicture)
{
    std::stop_source stop;
    stop.request_stop();
    EXPECT_TRUE(ThumbnailDecoder::decode(mp4, 200, stop.get_token()).isNull());
    DecodeLimits noTime;
    noTime.timeLimit = std::chrono::milliseconds(0);
    EXPECT_TRUE(ThumbnailDecoder::decode(mp4, 200, {}, noTime).isNull());
}

TEST(ThumbnailKinds, TheExtensionChoosesTheDecoder)
{
    using ThumbnailDecoder::Kind;
    const QList<std::pair<QString, Kind>> cases{
        {QStringLiteral("A.JPG"), Kind::still},  {QStringLiteral("a.heic"), Kind::still},
        {QStringLiteral("a.png"), Kind::still},  {QStringLiteral("B.CR3"), Kind::raw},
        {QStringLiteral("b.arw"), Kind::raw},    {QStringLiteral("b.RW2"), Kind::raw},
        {QStringLiteral("C.MP4"), Kind::video},  {QStringLiteral("c.MTS"), Kind::video},
        {QStringLiteral("c.braw"), Kind::none},  {QStringLiteral("d.wav"), Kind::none},
        {QStringLiteral("README"), Kind::none},  {QStringLiteral("x.xml"), Kind::none},
    };
    for (const auto &[name, kind] : cases)
        EXPECT_EQ(ThumbnailDecoder::kindOf(name), kind) << qPrintable(name);
}

} // namespace
