/*
 * Words how a card was left, and corrects what was tried against the mount table. now() settles on
 * the first that fits: still read-only where Orvel held it, writable somewhere, read-only
 * elsewhere, mounted nowhere. sentence() turns the result into the user's text, empty when nothing
 * needs telling.
 */
#include "engine/CardLeft.h"

#include <utility>

QString CardLeft::sentence(const QString &cardName) const
{
    switch (kind) {
    case asTheUserHadIt: return {};
    case readOnly:
        if (byAnother)
            return QStringLiteral("Another program mounted %1 read-only, so it’s read-only. Close it, then make %1 "
                                  "writable again.")
                .arg(cardName);
        if (busy)
            return QStringLiteral("Another program is using %1, so it’s still read-only. Close it, then make %1 "
                                  "writable again.")
                .arg(cardName);
        return QStringLiteral("Orvel couldn’t unmount %1 to make it writable again, so it’s still read-only.")
            .arg(cardName);
    case unmounted: return QStringLiteral("Orvel couldn’t mount %1 again, so it’s unmounted.").arg(cardName);
    }
    return {};
}

CardLeft CardLeft::now(const CardLeft &tried, const QString &device, const QList<MountEntry> &table)
{
    QList<MountEntry> mounts;
    // Later lines are mounted on top of earlier ones: the last is the one in use.
    for (auto entry = table.crbegin(); entry != table.crend(); ++entry)
        if (entry->source == device)
            mounts.append(*entry);
    // Options are compared whole: "ro,nosuid" is read-only, while "rw,errors=remount-ro" is not.
    const auto isReadOnly = [](const MountEntry &entry) {
        return entry.mountOptions.split(u',').contains(QStringLiteral("ro"));
    };
    // Still where Orvel held it: whatever else mounts it, that mount keeps it from the camera until made writable.
    for (const MountEntry &entry : std::as_const(mounts))
        if (tried.kind == readOnly && entry.mountPoint == tried.mountPoint && isReadOnly(entry))
            return tried;
    for (const MountEntry &entry : std::as_const(mounts))
        if (!isReadOnly(entry))
            return {asTheUserHadIt, entry.mountPoint, false, {}};
    // Only read-only mounts are left here; the list runs newest first, so first() is the one on
    // top.
    if (!mounts.isEmpty())
        return {readOnly, mounts.first().mountPoint, false, {}, true};
    // The reason is kept only if the attempt also ended unmounted; words about a failed unmount
    // would not explain this state.
    return {unmounted, {}, false, tried.kind == unmounted ? tried.why : QString()};
}
