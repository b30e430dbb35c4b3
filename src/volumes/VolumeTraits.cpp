/*
 * Turns the facts of a mount into plain values, adds whether a backup marker exists at its root,
 * and words the result for a log. read() gathers both inputs; fromFacts() only combines what it is
 * given.
 */
#include "volumes/VolumeTraits.h"

#include "platform/MountTable.h"

#include <QFileInfo>

namespace {

QLatin1String word(bool value)
{
    return value ? QLatin1String("true") : QLatin1String("false");
}

} // namespace

VolumeTraits VolumeTraits::read(const QString &path)
{
    return fromFacts(path, VolumeFacts::read(path, MountTable::read()), isBackupVolume(path));
}

VolumeTraits VolumeTraits::fromFacts(const QString &path, const std::optional<VolumeFacts> &facts, bool isBackup)
{
    VolumeTraits traits;
    traits.path = path;
    traits.isBackup = isBackup;
    // The path and the backup flag are set before this return, so they survive unreadable facts.
    if (!facts)
        return traits;
    traits.isRemovable = facts->isRemovable.value_or(false);
    traits.isEjectable = facts->isEjectable.value_or(false);
    // Stays optional, so that "unknown" is not mistaken for "not internal".
    traits.isInternal = facts->isInternal;
    traits.isLocal = facts->isLocal.value_or(true);
    traits.isRootFileSystem = facts->isRootFileSystem.value_or(false);
    traits.isDiskImage = facts->isDiskImage;
    return traits;
}

bool VolumeTraits::isBackupVolume(const QString &path)
{
    static const char *const markers[] = {".com.apple.timemachine.donotpresent", "Backups.backupdb",
                                          ".com.apple.TMCheckpoint"};
    for (const char *marker : markers) {
        // One marker is enough, whether file or folder; a path that cannot be looked up counts as
        // no marker.
        if (QFileInfo::exists(path + u'/' + QLatin1String(marker)))
            return true;
    }
    return false;
}

QString VolumeTraits::logDescription() const
{
    // Tests for presence, not value: a known false prints "false".
    const QLatin1String internal = isInternal ? word(*isInternal) : QLatin1String("unknown");
    return u"removable " + word(isRemovable) + u", ejectable " + word(isEjectable) + u", internal " + internal
           + u", local " + word(isLocal) + u", root " + word(isRootFileSystem) + u", disk image " + word(isDiskImage)
           + u", backup " + word(isBackup);
}
