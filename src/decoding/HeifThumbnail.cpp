/*
 * Decodes a HEIF file to a small RGB picture through libheif. The opened file yields a context,
 * the context its primary image, and the primary image its stored thumbnails, from which one
 * source is picked and decoded. Dimensions are checked on the handles, before pixels are decoded,
 * and the decoded buffer is checked again before Qt reads it. Each libheif object goes into an
 * owning pointer once obtained, so the early returns release what was acquired.
 */
#include "decoding/HeifThumbnail.h"

#include "decoding/RegularFile.h"
#include "decoding/StillThumbnail.h"

#include <libheif/heif.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace HeifThumbnail {

namespace {

struct ContextFree
{
    void operator()(heif_context *context) const { heif_context_free(context); }
};
struct HandleRelease
{
    void operator()(heif_image_handle *handle) const { heif_image_handle_release(handle); }
};
struct ImageRelease
{
    void operator()(heif_image *image) const { heif_image_release(image); }
};
using Context = std::unique_ptr<heif_context, ContextFree>;
using Handle = std::unique_ptr<heif_image_handle, HandleRelease>;
using Image = std::unique_ptr<heif_image, ImageRelease>;

// The product is taken in 64 bits, as two sides that each pass could still overflow an int.
bool withinLimits(const heif_image_handle *handle, const DecodeLimits &limits)
{
    const int width = heif_image_handle_get_width(handle);
    const int height = heif_image_handle_get_height(handle);
    return width > 0 && height > 0 && width <= limits.maxSourceSide && height <= limits.maxSourceSide
        && qint64(width) * height <= limits.maxSourcePixels;
}

// The stored thumbnail that is smallest while still as large as the size shown; none when none is.
Handle thumbnailFilling(heif_image_handle *primary, int pixelSize, const DecodeLimits &limits)
{
    const int count = heif_image_handle_get_number_of_thumbnails(primary);
    // The count comes from the file and sizes the list below; an implausible one falls back to the
    // primary image.
    if (count <= 0 || count > 16)
        return {};
    std::vector<heif_item_id> ids(static_cast<size_t>(count));
    heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), count);
    Handle best;
    int bestSide = 0;
    for (heif_item_id id : ids) {
        heif_image_handle *raw = nullptr;
        if (heif_image_handle_get_thumbnail(primary, id, &raw).code != heif_error_Ok || !raw)
            continue;
        // Owned from here on, so a candidate that loses is released at the end of its round.
        Handle thumbnail(raw);
        const int side = std::max(heif_image_handle_get_width(raw), heif_image_handle_get_height(raw));
        // For a size of 200 and thumbnails of 160, 320 and 512, 160 is too small, 320 is taken and
        // 512 does not beat it.
        if (side >= pixelSize && withinLimits(raw, limits) && (!best || side < bestSide)) {
            best = std::move(thumbnail);
            bestSide = side;
        }
    }
    return best;
}

} // namespace

QImage decode(const QString &path, int pixelSize, const DecodeLimits &limits)
{
    if (pixelSize <= 0)
        return {};
    RegularFile opened(path);
    if (!opened.isOpen())
        return {};
    Context context(heif_context_alloc());
    if (!context)
        return {};
    // libheif refuses larger pictures itself too, before it allocates for them.
    heif_context_set_maximum_image_size_limit(context.get(), limits.maxSourceSide);
    // It opens the file by the name of the descriptor checked above, so the file read is the regular file opened.
    if (heif_context_read_from_file(context.get(), opened.procPath().constData(), nullptr).code != heif_error_Ok)
        return {};
    heif_image_handle *rawPrimary = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawPrimary).code != heif_error_Ok || !rawPrimary)
        return {};
    Handle primary(rawPrimary);
    if (!withinLimits(primary.get(), limits))
        return {};
    Handle thumbnail = thumbnailFilling(primary.get(), pixelSize, limits);
    // Borrowed from whichever handle is used; both owners live until the function returns.
    const heif_image_handle *source = thumbnail ? thumbnail.get() : primary.get();

    heif_image *rawImage = nullptr;
    if (heif_decode_image(source, &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr).code
            != heif_error_Ok
        || !rawImage)
        return {};
    Image image(rawImage);
    const int width = heif_image_get_width(rawImage, heif_channel_interleaved);
    const int height = heif_image_get_height(rawImage, heif_channel_interleaved);
    int stride = 0;
    const uint8_t *pixels = heif_image_get_plane_readonly(rawImage, heif_channel_interleaved, &stride);
    // Rows may be padded, so the stride can exceed three bytes per pixel, but a shorter one would
    // make rows overlap.
    if (!pixels || width <= 0 || height <= 0 || stride < width * 3)
        return {};
    // Wraps libheif's buffer without copying, so it must not outlive the decoded image; the scaled
    // result returned has its own pixels.
    const QImage decoded(pixels, width, height, stride, QImage::Format_RGB888);
    const QSize target = StillThumbnail::fittedSize(decoded.size(), pixelSize);
    if (target.isEmpty())
        return {};
    // Scaled (or copied) out of libheif's buffer before it is released.
    return decoded.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
}

} // namespace HeifThumbnail
