#pragma once

#include "scanning/Clip.h"

#include <QString>

#include <optional>

// What one tile of the media stage shows: a file of the card with the sidecars that travel with it, the two lines
// under its picture, its running time and where it stands in the offload. A plain value, rebuilt on every redraw.
struct MediaTileInfo
{
    // Where the file stands in the offload.
    struct Status
    {
        // failed and notCopied: the run has ended without a copy of the file (it failed, or the run stopped first).
        enum Kind { copying, pending, verified, offloaded, missing, skipped, failed, notCopied };
        Kind kind = pending;
        double fraction = 0; // copying: the part done, 0 to 1

        static Status copyingAt(double fraction) { return {copying, fraction}; }
        // The same case, and for copying the same fraction (a fraction that is not a number equals nothing).
        friend bool operator==(const Status &a, const Status &b)
        {
            return a.kind == b.kind && (a.kind != copying || a.fraction == b.fraction);
        }
    };

    Clip clip;
    QString name;   // the planned or copied name, else the file's own
    QString detail; // the second line, shown as it is
    std::optional<double> duration;
    int sidecars = 0;
    Status status;
    QString outcome; // failed or not copied: why
    bool isReoffload = false;
    bool isIncludedShort = false;
    bool isPlaceholderName = false;

    // The file's name on the card.
    QString fileName() const;
    // The sentence the tile is announced with: "Video, A001.mov, 1:12 long".
    QString accessibilityText() const;

    friend bool operator==(const MediaTileInfo &, const MediaTileInfo &) = default;
};
