#pragma once

#include <QString>

#include <optional>

// What Orvel knows of a folder it may copy into: whether it is there, why its volume refuses writes, and the volume's
// space. The one description of a destination's folder, for the offload's blocker, the space gauge and the favorites
// alike, so that they never disagree. Reading it stats the folder and its file system, which may hang on a dead
// network share or a sleeping disk: read it off the main thread (DestinationReadings does).
struct DestinationFacts
{
    bool isDirectory = false; // the folder exists and is a directory: the destination is connected
    std::optional<QString> readOnlyReason;
    std::optional<qint64> availableBytes;
    std::optional<qint64> totalBytes;

    // Reads the disk; blocks as long as the volume takes to answer. A folder that is not there has nothing else read.
    static DestinationFacts read(const QString &path);

    friend bool operator==(const DestinationFacts &, const DestinationFacts &) = default;
};
