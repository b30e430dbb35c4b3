#pragma once

#include <QString>

// Path rules shared by the watcher and the import policy.
namespace VolumePaths {

// Where desktops mount removable media (UDisks2: /media/<user>/<label> or /run/media/<user>/<label>).
bool isUnderVolumeRoots(const QString &path);

// `path` is the volume's root or lies inside it. A "/" is appended to both before comparing, so that /media/u/CARD2
// does not count as lying on /media/u/CARD. Case-sensitive.
bool liesOn(const QString &path, const QString &volumePath);

} // namespace VolumePaths
