#pragma once

#include "decoding/DecodeLimits.h"

#include <QImage>

class QIODevice;
class QSize;

// Stills (JPEG, PNG, HEIF and whatever else the installed image plugins read) decoded straight to the size shown:
// the reader is told the target size, so a JPEG is scaled inside its decoder instead of being decoded whole first.
namespace StillThumbnail {

QImage decode(const QString &path, int pixelSize, const DecodeLimits &limits = {});
// The same for bytes already in memory (a raw file's embedded JPEG). `device` must be open for reading.
QImage decode(QIODevice &device, int pixelSize, const DecodeLimits &limits = {});

// `source` made to fit a square of `pixelSize`, never larger than itself; an empty size when it cannot.
QSize fittedSize(const QSize &source, int pixelSize);

} // namespace StillThumbnail
