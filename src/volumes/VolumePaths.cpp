/*
 * Compares paths purely as text, so symbolic links are not resolved.
 */
#include "volumes/VolumePaths.h"

namespace VolumePaths {

namespace {

QString withTrailingSlash(const QString &path)
{
    // A root of "/" stays "/" instead of becoming "//", which no ordinary absolute path starts
    // with.
    return path.endsWith(u'/') ? path : path + u'/';
}

} // namespace

bool isUnderVolumeRoots(const QString &path)
{
    return path.startsWith(QLatin1String("/media/")) || path.startsWith(QLatin1String("/run/media/"));
}

bool liesOn(const QString &path, const QString &volumePath)
{
    return withTrailingSlash(path).startsWith(withTrailingSlash(volumePath));
}

} // namespace VolumePaths
