#pragma once

#include "decoding/DecodeLimits.h"

#include <QImage>
#include <QString>

#include <stop_token>

// Makes the small picture of one file on a card, at the size it is shown: stills through Qt's image readers scaled
// while they decode, raw photos through the preview the camera embedded, videos from one key frame. Runs on any
// thread; every call is independent. The picture fits a square of `pixelSize` (its longer side equals it, or is
// smaller when the source is); a null image means there is none to be had (an unknown kind, a broken, truncated or
// oversized file, a stop request or the time limit).
namespace ThumbnailDecoder {

enum class Kind { none, still, raw, video };

// Which decoder a file name goes to, by its extension.
Kind kindOf(const QString &fileName);

QImage decode(const QString &path, int pixelSize, std::stop_token stop = {}, const DecodeLimits &limits = {});

} // namespace ThumbnailDecoder
