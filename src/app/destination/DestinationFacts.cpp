/*
 * Reads a folder's facts in one blocking pass: whether it is a directory first, then, for a
 * directory only, three separate questions to its volume.
 */
#include "app/destination/DestinationFacts.h"

#include "engine/VolumeInfo.h"

#include <QFileInfo>

DestinationFacts DestinationFacts::read(const QString &path)
{
    DestinationFacts facts;
    const QFileInfo info(path);
    facts.isDirectory = info.exists() && info.isDir();
    if (!facts.isDirectory)
        return facts;
    facts.readOnlyReason = VolumeInfo::readOnlyReason(path);
    facts.availableBytes = VolumeInfo::availableBytes(path);
    facts.totalBytes = VolumeInfo::totalBytes(path);
    return facts;
}
