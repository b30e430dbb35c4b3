#include "decoding/RawThumbnail.h"

#include "decoding/RegularFile.h"
#include "decoding/StillThumbnail.h"

#include <QBuffer>
#include <QTransform>

#include <libraw/libraw.h>

#include <memory>

namespace RawThumbnail {

namespace {

// The camera's orientation flag (LibRaw's `flip`) as the turn that shows the picture upright.
QImage upright(const QImage &image, int flip)
{
    int degrees = 0;
    switch (flip) {
    case 3:
        degrees = 180;
        break;
    case 5:
        degrees = 270;
        break;
    case 6:
        degrees = 90;
        break;
    default:
        return image;
    }
    return image.transformed(QTransform().rotate(degrees));
}

struct ProcessedImageFree
{
    void operator()(libraw_processed_image_t *image) const { LibRaw::dcraw_clear_mem(image); }
};

QImage bitmapPreview(LibRaw &raw, int pixelSize, const DecodeLimits &limits)
{
    int error = 0;
    std::unique_ptr<libraw_processed_image_t, ProcessedImageFree> bitmap(raw.dcraw_make_mem_thumb(&error));
    if (!bitmap || error != LIBRAW_SUCCESS || bitmap->type != LIBRAW_IMAGE_BITMAP || bitmap->colors != 3 ||
        bitmap->bits != 8)
        return {};
    const int width = bitmap->width;
    const int height = bitmap->height;
    if (width <= 0 || height <= 0 || width > limits.maxSourceSide || height > limits.maxSourceSide ||
        qint64(bitmap->data_size) < qint64(width) * height * 3)
        return {};
    const QImage view(bitmap->data, width, height, width * 3, QImage::Format_RGB888);
    return view.scaled(StillThumbnail::fittedSize(view.size(), pixelSize), Qt::IgnoreAspectRatio,
                       Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace

QImage decode(const QString &path, int pixelSize, const DecodeLimits &limits)
{
    if (pixelSize <= 0)
        return {};
    RegularFile file(path);
    if (!file.isOpen())
        return {};
    // LibRaw's object is large (hundreds of kilobytes): it never lives on a worker's stack.
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    // Only the preview is ever read; the mosaic is never unpacked, so its allowance stays small.
    raw->imgdata.params.max_raw_memory_mb = 256;
    if (raw->open_file(file.procPath().constData()) != LIBRAW_SUCCESS)
        return {};
    // The preview's length comes from the file: refused before anything of that size is allocated.
    if (raw->imgdata.thumbnail.tlength <= 0 || qint64(raw->imgdata.thumbnail.tlength) > limits.maxEmbeddedBytes)
        return {};
    if (raw->unpack_thumb() != LIBRAW_SUCCESS)
        return {};
    const libraw_thumbnail_t &thumbnail = raw->imgdata.thumbnail;
    if (thumbnail.tlength <= 0 || qint64(thumbnail.tlength) > limits.maxEmbeddedBytes || !thumbnail.thumb)
        return {};
    QImage picture;
    if (thumbnail.tformat == LIBRAW_THUMBNAIL_JPEG) {
        QByteArray bytes = QByteArray::fromRawData(thumbnail.thumb, int(thumbnail.tlength));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        picture = StillThumbnail::decode(buffer, pixelSize, limits);
    } else if (thumbnail.tformat == LIBRAW_THUMBNAIL_BITMAP) {
        picture = bitmapPreview(*raw, pixelSize, limits);
    }
    if (picture.isNull())
        return {};
    return upright(picture, raw->imgdata.sizes.flip);
}

} // namespace RawThumbnail
