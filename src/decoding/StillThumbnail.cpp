/*
 * Turns a still into a picture no larger than the size asked for. Decoding by path first tries the
 * thumbnail in the Exif block and falls back to the whole image, both through one descriptor. Both
 * routes, and decoding from a device, end in the same bounded read, which checks the source's
 * dimensions before it decodes. Orientation is applied by the image reader for whole files and by
 * hand for the Exif thumbnail.
 */
#include "decoding/StillThumbnail.h"

#include "decoding/ExifPreview.h"
#include "decoding/RegularFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <optional>

#include <unistd.h>

namespace StillThumbnail {

namespace {

QImage read(QIODevice &device, int pixelSize, const DecodeLimits &limits, bool autoTransform)
{
    if (pixelSize <= 0)
        return {};
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(autoTransform);
    if (!reader.canRead())
        return {};
    const QSize source = reader.size();
    // Judged on the size the reader reports before decoding; a format that reports none is
    // refused.
    if (!source.isValid() || source.width() > limits.maxSourceSide || source.height() > limits.maxSourceSide ||
        qint64(source.width()) * source.height() > limits.maxSourcePixels)
        return {};
    const QSize target = fittedSize(source, pixelSize);
    if (target.isEmpty())
        return {};
    reader.setScaledSize(target);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Some readers ignore the scaled size for some files; the picture still leaves here at the size asked for.
    if (std::max(image.width(), image.height()) > pixelSize)
        image = image.scaled(fittedSize(image.size(), pixelSize), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Settles on two 32-bit formats, keeping transparency where the picture has it.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}

// The camera's own small picture of a JPEG photo, when it is large enough for `pixelSize`: enlarged by at most a
// quarter, which a tile's picture, cut to fill its frame, does not show. None otherwise.
QImage embeddedPreview(int fd, int pixelSize, const DecodeLimits &limits)
{
    QByteArray head(ExifPreview::headBytes, Qt::Uninitialized);
    // Reads at an explicit offset, so the descriptor's position stays put for the full decode that
    // may follow.
    const ssize_t got = ::pread(fd, head.data(), size_t(head.size()), 0);
    if (got <= 0)
        return {};
    head.truncate(qsizetype(got));
    const std::optional<ExifPreview::Found> found = ExifPreview::find(head);
    if (!found)
        return {};
    QByteArray bytes = head.sliced(found->offset, found->length);
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader probe(&buffer, "jpeg");
    const QSize size = probe.size();
    // The 5 to 4 ratio in whole numbers: for a size of 200, a longer side of 160 gives 800 against
    // 800 and passes, while 159 is refused.
    if (!size.isValid() || 5 * std::max(size.width(), size.height()) < 4 * pixelSize)
        return {};
    // The probe has already consumed part of the buffer.
    buffer.seek(0);
    // No automatic turn here, because the orientation that counts is the outer photo's, applied on
    // the next line.
    QImage image = read(buffer, pixelSize, limits, false);
    return image.isNull() ? image : ExifPreview::oriented(std::move(image), found->orientation);
}

} // namespace

QSize fittedSize(const QSize &source, int pixelSize)
{
    if (source.width() <= 0 || source.height() <= 0 || pixelSize <= 0)
        return {};
    const int longer = std::max(source.width(), source.height());
    if (longer <= pixelSize)
        return source;
    const double scale = double(pixelSize) / longer;
    // The lower bound keeps thin pictures alive: 4000 by 3 at 160 scales by 0.04, and the height
    // of 0.12 rounds to 0 and is raised to 1.
    return {std::clamp(int(std::lround(source.width() * scale)), 1, pixelSize),
            std::clamp(int(std::lround(source.height() * scale)), 1, pixelSize)};
}

QImage decode(const QString &path, int pixelSize, const DecodeLimits &limits)
{
    RegularFile opened(path);
    if (!opened.isOpen())
        return {};
    if (QImage preview = embeddedPreview(opened.fd(), pixelSize, limits); !preview.isNull())
        return preview;
    QFile file;
    // The descriptor still belongs to the opened file object, which closes it.
    if (!file.open(opened.fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return {};
    return read(file, pixelSize, limits, true);
}

// Leaves the picture unturned; the raw decoder that calls this applies its own turn afterwards.
QImage decode(QIODevice &device, int pixelSize, const DecodeLimits &limits)
{
    return read(device, pixelSize, limits, false);
}

} // namespace StillThumbnail
