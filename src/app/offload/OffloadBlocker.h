#pragma once

#include "app/destination/DestinationFacts.h"
#include "engine/NamingNeeds.h"

#include <QString>

#include <optional>

// Everything the first reason not to offload depends on, taken from the model, its session and the settings.
struct OffloadBlockerInput
{
    bool hasSession = false;
    bool isScanning = false;
    qint64 inventoryFiles = 0; // new, offloaded and missing
    qint64 newClips = 0;       // what the selection would copy
    qint64 newBytes = 0;
    qint64 missingCopyCount = 0;
    qint64 skippedShortClips = 0;
    qint64 outsideDatesCount = 0;
    bool namingValid = true;
    NamingNeeds needs;
    QString sanitizedProject;
    QString cameraValue;
    std::optional<QString> destinationPath;
    // The last reading of the destination folder; none while it has not been read yet, which counts as not connected.
    std::optional<DestinationFacts> destination;
};

// The first of the ordered reasons why the offload cannot start, as the sentence the offload bar shows; none when it
// can start.
std::optional<QString> offloadBlocker(const OffloadBlockerInput &input);
