#pragma once

#include "scanning/CopyPlaces.h"

#include <QString>

#include <optional>

// The drive that holds a copy, as the mounts showed it when a check began: what tells a copy that cannot be read on a
// drive that answers (no copy any more) from a drive that went away or stopped answering while it was compared
// (which says nothing of the copies on it). Asking touches the disk: never on the main thread.
class CopyDrive
{
public:
    // The drive of the copy at `copyPath`, its folder resolved through the mounts `places` read; none when the folder
    // does not resolve or no known mount holds it.
    static std::optional<CopyDrive> of(const QString &copyPath, const CopyPlaces &places);

    // Whether the drive still answers for the copy at `copyPath`: the same file system mounted at the same place
    // (`now` is a fresh reading of the mounts), its mount point listable, and the copy's folder, or the nearest
    // folder above it that is there, found on it without an error from the drive.
    bool answers(const QString &copyPath, const CopyPlaces &now) const;

    const CopyPlaces::Holder &holder() const { return m_holder; }

private:
    explicit CopyDrive(CopyPlaces::Holder holder) : m_holder(std::move(holder)) {}

    CopyPlaces::Holder m_holder;
};
