#pragma once

#include "volumes/CameraMedia.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

class DeviceWork;

// What the wizard knows of one mounted volume when it picks destination candidates. Read from the mount table and the
// device facts of udev and sysfs; only local block devices and the root file system are ever looked at further.
struct OnboardingVolume
{
    QString path;                  // mount point
    std::optional<QString> label;  // the file system's label
    bool isRoot = false;           // the root file system
    std::optional<bool> readOnly;  // from the mount options
    std::optional<bool> removable;
    std::optional<bool> internal;
    bool diskImage = false;        // a loop, nbd or ublk device
    bool backup = false;
    std::optional<qint64> totalBytes;
    std::optional<qint64> freeBytes;

    friend bool operator==(const OnboardingVolume &, const OnboardingVolume &) = default;
};

// A place the wizard offers to copy to: a writable external drive, or the videos folder of the computer's own disk.
struct OnboardingDrive
{
    QString name;
    QString kind; // "Internal" or "External"
    QString suggestedPath;
    std::optional<qint64> totalBytes;
    std::optional<qint64> freeBytes;
    bool isInternal = false; // only the root file system
    // Whether the wizard suggests the drive. A card or a disk image is not suggested, but is listed all the same so
    // that a folder chosen on it shows the drive's own name rather than no drive at all.
    bool offered = true;

    // "Free space unknown", "12 GB free" or "12 GB free of 500 GB" (decimal units).
    QString spaceText() const;
    // The share of the volume in use, 0 to 1; 0 when a size is unknown.
    double usedFraction() const;
    // Whether the destination `path` lies on this drive: the suggested folder or inside it; for the computer's own
    // disk, any absolute path outside the removable-media roots; for any other offered drive, any path that begins
    // with the drive's root. Canonically equal texts count as equal.
    bool holds(const std::optional<QString> &path) const;

    // The candidates among `volumes`, in their order with the computer's own disk last, the cards and disk images
    // among them not offered. `videosPath` is what the root file system suggests; `list` lists an offered volume's
    // top level for the camera-card test.
    static QList<OnboardingDrive> candidates(const QList<OnboardingVolume> &volumes, const QString &videosPath,
                                             const CameraMedia::Lister &list = CameraMedia::diskList);
    // The mounted volumes now: the root file system and local block devices under the removable-media roots.
    // Network, pseudo and FUSE file systems are dropped from the mount table before anything is asked of them, so a
    // hung network mount is never touched.
    static QList<OnboardingVolume> mountedVolumes();
    // The user's videos folder (XDG_VIDEOS_DIR, else ~/Videos).
    static QString videosFolder();
    // candidates(mountedVolumes(), videosFolder()) read on `pool`, never on the calling thread.
    static QFuture<QList<OnboardingDrive>> readLive(DeviceWork &work);

    friend bool operator==(const OnboardingDrive &, const OnboardingDrive &) = default;
};
