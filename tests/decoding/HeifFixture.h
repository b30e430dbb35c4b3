/*
 * Encodes a picture with libheif and writes it to a file, with an optional thumbnail attached to
 * the main image. Each step runs only if the one before it succeeded, and the objects made so far
 * are released at a single place at the end, whichever step failed.
 */
#pragma once

#include <QImage>
#include <QString>

#include <libheif/heif.h>

#include <cstring>

// A HEIC still as a phone writes it, made here with libheif's HEVC encoder: `picture` as the main image and, when
// `thumbnailSide` is not 0, a stored thumbnail of that longer side. False when it could not be written.
namespace HeifFixture {

inline bool write(const QString &path, const QImage &picture, int thumbnailSide = 0)
{
    // Three bytes per pixel, the layout of the interleaved plane the rows are copied into.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    heif_context *context = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    heif_image *image = nullptr;
    heif_image_handle *handle = nullptr;
    bool written = false;
    if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok
        && heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code
               == heif_error_Ok
        && heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8).code == heif_error_Ok) {
        heif_encoder_set_lossy_quality(encoder, 90);
        int stride = 0;
        uint8_t *plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        // Row by row, since both sides may pad their rows differently: 5 pixels are 15 bytes, but
        // QImage starts each row on a multiple of 4.
        for (int y = 0; y < rgb.height(); ++y)
            std::memcpy(plane + y * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);
        if (heif_context_encode_image(context, image, encoder, nullptr, &handle).code == heif_error_Ok) {
            bool thumbnailMade = true;
            if (thumbnailSide > 0) {
                heif_image_handle *thumbnail = nullptr;
                thumbnailMade = heif_context_encode_thumbnail(context, image, handle, encoder, nullptr, thumbnailSide,
                                                              &thumbnail)
                                    .code
                                == heif_error_Ok;
                // A picture that already fits into `thumbnailSide` gets no thumbnail from libheif,
                // which reports success and leaves the handle null; the file is then written
                // without one.
                if (thumbnail)
                    heif_image_handle_release(thumbnail);
            }
            // The file is written last, so a failed thumbnail leaves nothing new at `path`.
            written = thumbnailMade
                && heif_context_write_to_file(context, path.toLocal8Bit().constData()).code == heif_error_Ok;
        }
    }
    if (handle)
        heif_image_handle_release(handle);
    if (image)
        heif_image_release(image);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(context);
    return written;
}

} // namespace HeifFixture
