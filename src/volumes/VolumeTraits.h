#pragma once

#include "platform/VolumeFacts.h"

#include <QString>

#include <optional>

// The facts of a mounted volume that decide whether it is offered for import.
struct VolumeTraits
{
    QString path;
    bool isRemovable = false;
    bool isEjectable = false;
    std::optional<bool> isInternal;
    bool isLocal = true;
    bool isRootFileSystem = false;
    bool isDiskImage = false;
    bool isBackup = false;

    friend bool operator==(const VolumeTraits &, const VolumeTraits &) = default;

    // Reads the facts of the volume mounted at `path` and looks for backup markers at its root. Safe on any thread.
    static VolumeTraits read(const QString &path);
    // Facts that could not be read take their defaults: not removable, not ejectable, internal unknown, local, not
    // the root file system, not a disk image.
    static VolumeTraits fromFacts(const QString &path, const std::optional<VolumeFacts> &facts, bool isBackup);
    // A backup disk carries one of these at its root; such a disk is never a camera card.
    static bool isBackupVolume(const QString &path);

    QString logDescription() const;
};
