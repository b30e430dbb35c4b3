#pragma once

#include <QtGlobal>

#include <chrono>

// What one picture taken from a card may cost. Card files are untrusted: a hostile or broken file must end in no
// picture, never in a hang, an exhausted memory or a crash, so every decoder checks these before it allocates.
struct DecodeLimits
{
    // The longest a video may keep its decoder busy (opening, probing, seeking, decoding).
    std::chrono::milliseconds timeLimit{3000};
    // The largest source picture accepted, in pixels (width × height), and on each side.
    qint64 maxSourcePixels = 200'000'000;
    int maxSourceSide = 32'768;
    // The largest embedded raw preview read into memory.
    qint64 maxEmbeddedBytes = 64 * 1024 * 1024;
    // The most packets read while looking for one decodable key frame.
    int maxPackets = 600;
};
