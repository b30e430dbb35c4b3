/*
 * Finds the places the wizard can suggest as a destination and answers how full each is and
 * whether a path lies on it. mountedVolumes() filters the mount table and gathers facts and sizes,
 * then candidates() turns those volumes into drives and drops the unsuitable ones. candidates()
 * gets the volumes, the videos path and the lister as arguments, so its rules can run without real
 * disks. readLive() joins both steps in one device task, because mount and folder reads can block.
 */
#include "app/onboarding/OnboardingDrive.h"

#include "app/ByteCount.h"
#include "engine/VolumeInfo.h"
#include "platform/DeviceWork.h"
#include "platform/MountTable.h"
#include "platform/VolumeFacts.h"
#include "volumes/VolumePaths.h"
#include "volumes/VolumeTraits.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

#include <sys/statvfs.h>

QString OnboardingDrive::spaceText() const
{
    if (!freeBytes)
        return QStringLiteral("Free space unknown");
    if (!totalBytes)
        return ByteCount::fileStyle(*freeBytes) + QStringLiteral(" free");
    return ByteCount::fileStyle(*freeBytes) + QStringLiteral(" free of ") + ByteCount::fileStyle(*totalBytes);
}

double OnboardingDrive::usedFraction() const
{
    // A total of zero would divide by zero below, so it counts as unknown.
    if (!totalBytes || !freeBytes || *totalBytes <= 0)
        return 0.0;
    // 500 GB in total with 125 GB free gives 0.75. The two sizes come from separate reads and may
    // not match, so the result is clamped.
    const double used = double(*totalBytes - *freeBytes) / double(*totalBytes);
    return std::clamp(used, 0.0, 1.0);
}

bool OnboardingDrive::holds(const std::optional<QString> &path) const
{
    if (!path)
        return false;
    // An accented letter may be stored as one code point or as a letter plus a combining mark;
    // normalizing both sides makes them compare equal.
    const QString p = path->normalized(QString::NormalizationForm_C);
    const QString s = suggestedPath.normalized(QString::NormalizationForm_C);
    // For a drive that is not offered this is the only test that can succeed, and the added slash
    // keeps /media/u/CARD2/x from matching /media/u/CARD.
    if (p == s || p.startsWith(s + u'/'))
        return true;
    // The computer's own disk holds every folder outside the removable-media roots, not only its videos folder: a
    // folder chosen in the home folder lies on the computer all the same.
    if (isInternal)
        return p.startsWith(u'/') && !VolumePaths::isUnderVolumeRoots(p);
    return offered && p.startsWith(s);
}

QList<OnboardingDrive> OnboardingDrive::candidates(const QList<OnboardingVolume> &volumes, const QString &videosPath,
                                                   const CameraMedia::Lister &list)
{
    QList<OnboardingDrive> drives;
    for (const OnboardingVolume &volume : volumes) {
        OnboardingDrive drive;
        const QString lastComponent = QFileInfo(volume.path).fileName();
        // The last component of "/" is empty, which is why the root needs its own fallback name
        // below.
        drive.name = volume.label.value_or(lastComponent);
        drive.totalBytes = volume.totalBytes;
        drive.freeBytes = volume.freeBytes;
        // The root skips the read-only, backup and camera tests and stays offered, since its
        // suggestion is the videos folder and not its top level.
        if (volume.isRoot) {
            if (drive.name.isEmpty())
                drive.name = QStringLiteral("Computer");
            drive.kind = QStringLiteral("Internal");
            drive.isInternal = true;
            drive.suggestedPath = videosPath;
            drives.append(drive);
            continue;
        }
        // Unknown facts lean different ways: an unknown read-only state drops the volume, while an
        // unknown removable state below still lets it be offered.
        if (!VolumePaths::isUnderVolumeRoots(volume.path) || volume.readOnly.value_or(true) || volume.backup)
            continue;
        drive.offered = !volume.removable.value_or(false) && !volume.diskImage;
        bool camera = false;
        // A drive not offered is shown only once the user chose a folder on it: its top level is not read for that.
        const std::optional<QStringList> names = drive.offered ? list(volume.path, -1) : std::nullopt;
        // Without a listing the camera test is skipped and the drive stays in the list.
        if (names) {
            QStringList visible;
            for (const QString &name : *names)
                if (!name.startsWith(u'.'))
                    visible.append(name);
            camera = CameraMedia::hasCameraFolders(volume.path, visible, list);
        }
        if (camera)
            continue;
        drive.kind = volume.internal.value_or(false) ? QStringLiteral("Internal") : QStringLiteral("External");
        drive.suggestedPath = volume.path;
        drives.append(drive);
    }
    // The comparison only puts other drives before the computer's disk; the stable sort keeps the
    // mount order among the rest.
    std::stable_sort(drives.begin(), drives.end(),
                     [](const OnboardingDrive &a, const OnboardingDrive &b) { return !a.isInternal && b.isInternal; });
    return drives;
}

namespace {

// A source such as "server:/share" fails the device test. Of the FUSE types, "fuseblk" passes
// because it lacks the dot, while "fuse" and "fuse.sshfs" do not.
bool isLocalBlockMount(const MountEntry &entry)
{
    if (!entry.source.startsWith(QLatin1String("/dev/")))
        return false;
    // A FUSE file system over a block device (exFAT, NTFS) is local; any other FUSE one may be a network.
    return !entry.fsType.startsWith(QLatin1String("fuse.")) && entry.fsType != QLatin1String("fuse");
}

void readSizes(const QString &path, OnboardingVolume &volume)
{
    struct statvfs stats{};
    // On failure both sizes stay unset, which mountedVolumes() uses to tell that the root needs a
    // second try.
    if (::statvfs(QFile::encodeName(path).constData(), &stats) != 0)
        return;
    // f_blocks is counted in units of f_frsize, not f_bsize.
    volume.totalBytes = qint64(stats.f_blocks) * qint64(stats.f_frsize);
    volume.freeBytes = VolumeInfo::availableBytes(path);
}

} // namespace

QList<OnboardingVolume> OnboardingDrive::mountedVolumes()
{
    QList<OnboardingVolume> volumes;
    const QList<MountEntry> table = MountTable::read();
    for (const MountEntry &entry : table) {
        const bool root = entry.mountPoint == QLatin1String("/");
        if (!root && !(isLocalBlockMount(entry) && VolumePaths::isUnderVolumeRoots(entry.mountPoint)))
            continue;
        OnboardingVolume volume;
        volume.path = entry.mountPoint;
        volume.isRoot = root;
        const VolumeFacts facts = VolumeFacts::read(entry);
        volume.label = facts.name;
        // An empty label would count as present and leave the drive nameless; unset, it lets
        // candidates() fall back to the mount folder's name.
        if (volume.label && volume.label->isEmpty())
            volume.label.reset();
        // Whole options are compared, so "rw,errors=remount-ro" does not count as read-only.
        volume.readOnly = entry.mountOptions.split(u',').contains(QStringLiteral("ro"));
        volume.removable = facts.isRemovable;
        volume.internal = facts.isInternal;
        volume.diskImage = facts.isDiskImage;
        if (!root)
            volume.backup = VolumeTraits::isBackupVolume(entry.mountPoint);
        // The root's candidate is the videos folder, which may sit on a separate /home.
        readSizes(root ? videosFolder() : entry.mountPoint, volume);
        // The videos folder may not exist, in which case the root's own sizes stand in.
        if (root && !volume.totalBytes)
            readSizes(entry.mountPoint, volume);
        // A later mount over the same point hides the earlier one.
        volumes.erase(std::remove_if(volumes.begin(), volumes.end(),
                                     [&](const OnboardingVolume &v) { return v.path == volume.path; }),
                      volumes.end());
        volumes.append(volume);
    }
    return volumes;
}

QString OnboardingDrive::videosFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
}

QFuture<QList<OnboardingDrive>> OnboardingDrive::readLive(DeviceWork &work)
{
    // The task captures nothing, so it does not depend on the caller's objects staying alive.
    return work.future([] { return candidates(mountedVolumes(), videosFolder()); });
}
