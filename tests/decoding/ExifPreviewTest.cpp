#include "decoding/ExifPreview.h"
#include "decoding/MediaFixtures.h"
#include "decoding/StillThumbnail.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <functional>

using namespace MediaFixtures;

namespace {

QByteArray jpegOf(const QImage &image, int quality = 90)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", quality);
    return bytes;
}

// What a camera writes before its photo: an Exif block whose first directory holds the orientation and whose second
// points at a small JPEG of the photo. `change` may spoil the TIFF bytes before they are wrapped.
struct ExifBlock
{
    bool bigEndian = false;
    int orientation = 1;
    QByteArray preview;
    std::function<void(QByteArray &tiff)> change;

    QByteArray segment() const
    {
        QByteArray tiff;
        const auto u16 = [&](quint16 v) {
            if (bigEndian)
                tiff.append(char(v >> 8)).append(char(v & 0xff));
            else
                tiff.append(char(v & 0xff)).append(char(v >> 8));
        };
        const auto u32 = [&](quint32 v) {
            for (int i = 0; i < 4; ++i)
                tiff.append(char((v >> (8 * (bigEndian ? 3 - i : i))) & 0xff));
        };
        const auto entry = [&](quint16 tag, quint16 type, quint32 value) {
            u16(tag);
            u16(type);
            u32(1);
            if (type == 3) {
                u16(quint16(value));
                u16(0);
            } else {
                u32(value);
            }
        };
        tiff.append(bigEndian ? "MM" : "II");
        u16(42);
        u32(8);
        u16(1); // the first directory, at 8
        entry(0x0112, 3, quint32(orientation));
        u32(26);
        u16(3); // the second, at 26; the preview follows it at 68
        entry(0x0103, 3, 6);
        entry(0x0201, 4, 68);
        entry(0x0202, 4, quint32(preview.size()));
        u32(0);
        tiff.append(preview);
        if (change)
            change(tiff);
        const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
        QByteArray bytes("\xff\xe1", 2);
        bytes.append(char((body.size() + 2) >> 8)).append(char((body.size() + 2) & 0xff)).append(body);
        return bytes;
    }

    // The photo with this block right after its start marker.
    QByteArray around(const QByteArray &photo) const { return photo.left(2) + segment() + photo.mid(2); }
};

QImage filled(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

bool reddish(QColor c)
{
    return c.red() > 150 && c.green() < 100 && c.blue() < 100;
}

} // namespace

TEST(ExifPreview, FindsTheCamerasPreviewAndTheOrientationInEitherByteOrder)
{
    const QByteArray photo = jpegOf(picture(640, 480));
    const QByteArray preview = jpegOf(filled(160, 120, Qt::red));
    for (const bool bigEndian : {false, true}) {
        for (const int orientation : {1, 6, 8}) {
            SCOPED_TRACE(testing::Message() << (bigEndian ? "MM" : "II") << ", orientation " << orientation);
            const QByteArray file = ExifBlock{bigEndian, orientation, preview, {}}.around(photo);
            const std::optional<ExifPreview::Found> found = ExifPreview::find(file);
            ASSERT_TRUE(found);
            EXPECT_EQ(found->orientation, orientation);
            EXPECT_EQ(file.mid(found->offset, found->length), preview);
        }
    }
    // After the JFIF block Qt writes, too.
    const QByteArray late = photo.left(20) + ExifBlock{false, 3, preview, {}}.segment() + photo.mid(20);
    ASSERT_EQ(quint8(photo[2]), 0xff);
    ASSERT_EQ(quint8(photo[3]), 0xe0);
    ASSERT_EQ(photo.mid(4, 2), QByteArray("\x00\x10", 2)); // 16 bytes: the segment ends at 20
    const auto found = ExifPreview::find(late);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->orientation, 3);
    EXPECT_EQ(late.mid(found->offset, found->length), preview);
}

// Card files are untrusted: a block that lies about its sizes or offsets is no preview, and the photo is then decoded
// itself, as if the block were not there.
TEST(ExifPreview, ABlockThatDoesNotAddUpIsNoPreview)
{
    const QByteArray photo = jpegOf(picture(400, 300));
    const QByteArray preview = jpegOf(filled(160, 120, Qt::red));
    const auto poke = [](qsizetype at, QByteArray bytes) {
        return [at, bytes](QByteArray &tiff) { tiff.replace(at, bytes.size(), bytes); };
    };
    struct Case
    {
        const char *what;
        std::function<void(QByteArray &)> change;
    };
    const QList<Case> cases{
        {"no byte order", poke(0, "XX")},
        {"not 42", poke(2, QByteArray("\x2b\x00", 2))},
        {"first directory past the end", poke(4, QByteArray("\xff\xff\x00\x00", 4))},
        {"more entries than bytes", poke(8, QByteArray("\xff\x7f", 2))},
        {"no second directory", poke(22, QByteArray(4, '\0'))},
        {"second directory past the end", poke(22, QByteArray("\x00\xff\xff\x7f", 4))},
        {"preview past the end", poke(48, QByteArray("\x00\x00\x01\x00", 4))},
        {"preview longer than the block", poke(60, QByteArray("\xff\xff\xff\x7f", 4))},
        {"preview that is no JPEG", poke(68, QByteArray("\x00\x00", 2))},
        {"no offset of the preview", poke(40, QByteArray("\x02\x00", 2))},
        {"cut short", [](QByteArray &tiff) { tiff.truncate(30); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray file = ExifBlock{false, 1, preview, c.change}.around(photo);
        EXPECT_FALSE(ExifPreview::find(file));
        TestTree tree;
        const QString path = tree.write(QStringLiteral("DCIM/IMG_0001.JPG"), file);
        const QImage image = StillThumbnail::decode(path, 200);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(200, 150));
        EXPECT_TRUE(reddish(image.pixelColor(5, 5))) << "the photo's own red corner";
        EXPECT_FALSE(reddish(image.pixelColor(190, 140))) << "the preview, which is red all over";
    }
    // A segment length that runs past the bytes given, and a file that is not a JPEG at all.
    QByteArray cut = ExifBlock{false, 1, preview, {}}.around(photo).left(200);
    EXPECT_FALSE(ExifPreview::find(cut));
    EXPECT_FALSE(ExifPreview::find(QByteArray("\x89PNG\r\n\x1a\n", 8)));
    EXPECT_FALSE(ExifPreview::find(QByteArray("\xff\xd8\xff\xe1\x00\x01", 6)));
    EXPECT_FALSE(ExifPreview::find(QByteArray()));
}

// A photo whose camera stored a preview large enough for the picture shown is drawn from the preview (a few
// kilobytes of the file's head), turned as the photo is; one asked for larger than the preview is decoded itself.
TEST(StillThumbnail, ACameraPhotoIsShownFromItsPreviewWhenThePreviewIsLargeEnough)
{
    // The photo is the marked gradient; its preview is red with a blue top-left corner, so which one was drawn and
    // which way it was turned both show.
    QImage small = filled(160, 120, Qt::red);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            small.setPixelColor(x, y, Qt::blue);
    const QByteArray preview = jpegOf(small, 95);
    TestTree tree;
    for (const int orientation : {1, 6}) {
        SCOPED_TRACE(testing::Message() << "orientation " << orientation);
        const QString path = tree.write(QStringLiteral("DCIM/IMG_%1.JPG").arg(orientation),
                                        ExifBlock{false, orientation, preview, {}}.around(jpegOf(picture(1600, 1200))));
        const QSize photoShown = orientation == 6 ? QSize(1200, 1600) : QSize(1600, 1200);

        const QImage fromPreview = StillThumbnail::decode(path, 150);
        ASSERT_FALSE(fromPreview.isNull());
        EXPECT_EQ(fromPreview.size(), StillThumbnail::fittedSize(photoShown, 150));
        const QColor middle = fromPreview.pixelColor(fromPreview.width() / 2, fromPreview.height() / 2);
        EXPECT_TRUE(reddish(middle)) << "not the preview: " << middle.name().toStdString();
        // Turned a quarter clockwise, the top-left corner is at the top right.
        const QPoint corner = orientation == 6 ? QPoint(fromPreview.width() - 4, 4) : QPoint(4, 4);
        EXPECT_GT(fromPreview.pixelColor(corner).blue(), 150) << "the preview is not turned as the photo";

        const QImage fromPhoto = StillThumbnail::decode(path, 400);
        ASSERT_FALSE(fromPhoto.isNull());
        EXPECT_EQ(fromPhoto.size(), StillThumbnail::fittedSize(photoShown, 400));
        EXPECT_FALSE(reddish(fromPhoto.pixelColor(fromPhoto.width() / 2, fromPhoto.height() / 2)))
            << "a preview 160 wide was enlarged to 400";
    }
}
