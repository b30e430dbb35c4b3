#pragma once

#include "decoding/DecodeLimits.h"

#include <QImage>

// Raw photos (CR3, CR2, ARW, NEF, RAF, DNG, ORF, RW2 …) shown by the preview the camera embedded in the file, read
// with LibRaw: the raw data itself is never developed, which would take seconds per file.
namespace RawThumbnail {

QImage decode(const QString &path, int pixelSize, const DecodeLimits &limits = {});

} // namespace RawThumbnail
