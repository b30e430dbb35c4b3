/*
 * Turns what is known of a volume into one verdict: the checks run in a fixed order and the first
 * that objects names the reason, so a volume with several objections reports just the earliest.
 * The traits come first, then the caller's destinations and ignored identities, and camera media
 * last. The functions keep no state between calls; the caller finds out beforehand whether the
 * volume holds camera media.
 */
#include "volumes/ImportPromptPolicy.h"

#include "volumes/VolumePaths.h"

namespace ImportPromptPolicy {

QString reasonName(Reason reason)
{
    switch (reason) {
    case Reason::system:
        return QStringLiteral("system");
    case Reason::network:
        return QStringLiteral("network");
    case Reason::diskImage:
        return QStringLiteral("diskImage");
    case Reason::notExternal:
        return QStringLiteral("notExternal");
    case Reason::backup:
        return QStringLiteral("backup");
    case Reason::destination:
        return QStringLiteral("destination");
    case Reason::ignored:
        return QStringLiteral("ignored");
    case Reason::notCameraMedia:
        return QStringLiteral("notCameraMedia");
    }
    return {};
}

QString Verdict::text() const
{
    return skipReason ? u"skip(" + reasonName(*skipReason) + u')' : QStringLiteral("prompt");
}

// Removable is enough even for a volume reported internal. An ejectable one passes on anything but
// a plain true in isInternal.
bool isExternal(const VolumeTraits &traits)
{
    return traits.isRemovable || (traits.isInternal != true && traits.isEjectable);
}

Verdict verdict(const VolumeTraits &traits, bool isCameraMedia, const QString &identity,
                const QStringList &destinationPaths, const QSet<QString> &ignoredIdentities)
{
    if (!VolumePaths::isUnderVolumeRoots(traits.path) || traits.isRootFileSystem)
        return Verdict::skip(Reason::system);
    if (!traits.isLocal)
        return Verdict::skip(Reason::network);
    if (traits.isDiskImage)
        return Verdict::skip(Reason::diskImage);
    if (!isExternal(traits))
        return Verdict::skip(Reason::notExternal);
    if (traits.isBackup)
        return Verdict::skip(Reason::backup);
    // One destination on the volume is enough to refuse it; an empty list refuses nothing.
    for (const QString &destination : destinationPaths) {
        if (VolumePaths::liesOn(destination, traits.path))
            return Verdict::skip(Reason::destination);
    }
    if (ignoredIdentities.contains(identity))
        return Verdict::skip(Reason::ignored);
    return isCameraMedia ? Verdict::prompt() : Verdict::skip(Reason::notCameraMedia);
}

} // namespace ImportPromptPolicy
