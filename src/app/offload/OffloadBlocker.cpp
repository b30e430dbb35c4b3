/*
 * Walks through the conditions in a fixed order and returns the first that fails, so the user is
 * told one thing to put right at a time. The card comes first, then the names, then the
 * destination, and later tests rely on earlier ones having passed.
 */
#include "app/offload/OffloadBlocker.h"

#include "app/ByteCount.h"

std::optional<QString> offloadBlocker(const OffloadBlockerInput &in)
{
    if (!in.hasSession)
        return in.isScanning ? QStringLiteral("Scanning card…") : QStringLiteral("Insert a card to begin");
    if (in.isScanning)
        return QStringLiteral("Scanning card…");
    if (in.inventoryFiles == 0)
        return QStringLiteral("This card is empty");
    // Nothing selected is explained before names or destination are asked for. The causes are
    // ranked too: 2 missing copies and 4 short clips speak only of the copies.
    if (in.newClips == 0) {
        if (in.missingCopyCount == 1)
            return QStringLiteral("1 copy is missing at the destination — choose Re-offload");
        if (in.missingCopyCount > 1)
            return QString::number(in.missingCopyCount)
                   + QStringLiteral(" copies are missing at the destination — choose Re-offload");
        if (in.skippedShortClips == 1)
            return QStringLiteral("Only a short clip is left — choose Include All Short Clips to offload it");
        if (in.skippedShortClips > 1)
            return QStringLiteral("Only short clips are left — choose Include All Short Clips to offload them");
        if (in.outsideDatesCount > 0)
            return QStringLiteral("Nothing new in the chosen dates — choose Any date to see everything");
        return QStringLiteral("Everything on this card is already offloaded");
    }
    if (!in.namingValid)
        return QStringLiteral("Fix the naming template in Settings");
    // An empty project matters only when the naming uses it, and likewise the camera below.
    if (in.needs.needsProject && in.sanitizedProject.isEmpty())
        return QStringLiteral("Enter a project name");
    if (in.needs.needsCamera && in.cameraValue.isEmpty())
        return QStringLiteral("Choose a camera");
    if (!in.destinationPath)
        return QStringLiteral("Choose a destination folder");
    // Also guards the tests below, which read the facts without checking for them again.
    if (!in.destination || !in.destination->isDirectory)
        return QStringLiteral("The destination folder isn’t connected — choose another");
    if (in.destination->readOnlyReason)
        return *in.destination->readOnlyReason;
    // Unknown free space doesn't block, and neither does space exactly equal to the need.
    if (in.destination->availableBytes && *in.destination->availableBytes < in.newBytes)
        return QStringLiteral("Not enough space: needs ") + ByteCount::fileStyle(in.newBytes) + QStringLiteral(", ")
               + ByteCount::fileStyle(*in.destination->availableBytes) + QStringLiteral(" free");
    return std::nullopt;
}
