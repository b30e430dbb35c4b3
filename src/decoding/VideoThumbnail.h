#pragma once

#include "decoding/DecodeLimits.h"

#include <QImage>

#include <stop_token>

// One frame of a video, read with FFmpeg: the file is opened through our own reader (nothing but the file itself),
// the demuxers are limited to camera containers, the decoder seeks to the key frame before the one-second mark and
// decodes key frames only, and swscale scales the frame straight to the size shown. The time limit and the stop
// request are checked inside every read and wait.
namespace VideoThumbnail {

QImage decode(const QString &path, int pixelSize, std::stop_token stop = {}, const DecodeLimits &limits = {});

// Where the frame is taken: one second in, or the middle of a shorter clip.
double frameTime(double durationSeconds);

} // namespace VideoThumbnail
