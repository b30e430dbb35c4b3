#pragma once

#include "decoding/DecodeLimits.h"

#include <QImage>

// HEIF and HEIC stills, as phones and newer cameras write them, through libheif: the smallest picture in the file that
// still fills the size shown (a stored thumbnail when it is large enough, else the main picture), scaled to it.
// Pictures beyond the limits are refused before anything is decoded.
namespace HeifThumbnail {

QImage decode(const QString &path, int pixelSize, const DecodeLimits &limits = {});

} // namespace HeifThumbnail
