#pragma once

#include <QByteArrayView>
#include <QImage>

#include <optional>

// The small JPEG a camera stores in a photo's Exif block (its second image directory), which shows the photo without
// decoding the photo: a few kilobytes from the file's head instead of megabytes. The bytes come from a card and are
// untrusted: every offset and length is checked against the bytes given, and anything that does not add up is no
// preview.
namespace ExifPreview {

struct Found
{
    qsizetype offset = 0; // of the preview's JPEG, in the bytes given
    qsizetype length = 0;
    int orientation = 1; // the photo's Exif orientation, 1 to 8; 1 when it has none or an unknown one
    friend bool operator==(const Found &, const Found &) = default;
};

// The head of a JPEG file, up to `headBytes`, holds its Exif block whole when it has one: the block is one marker
// segment, at most 64 KiB, among the first few.
inline constexpr qsizetype headBytes = 128 * 1024;

// Where the preview lies in `head` (the first bytes of a JPEG file); none when the file has none whole in `head`.
std::optional<Found> find(QByteArrayView head);

// `image` turned as Exif orientation `orientation` says the photo is to be shown.
QImage oriented(QImage image, int orientation);

} // namespace ExifPreview
