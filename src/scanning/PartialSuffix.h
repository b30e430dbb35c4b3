#pragma once

#include <QLatin1String>
#include <QString>

// The mark on a copy that is still being written and verified.
namespace PartialSuffix {

// Appended to the whole name of a copy while it is written and verified; removed by the rename that finishes it.
inline constexpr QLatin1String current(".orvel-partial");
// What the earlier product left on its unfinished copies.
inline constexpr QLatin1String legacy(".pimbrook-partial");

// The name without a trailing ".orvel-partial", else without a trailing ".pimbrook-partial", else unchanged; at
// most one suffix is removed.
inline QString removedFrom(const QString &name)
{
    if (name.endsWith(current))
        return name.chopped(current.size());
    if (name.endsWith(legacy))
        return name.chopped(legacy.size());
    return name;
}

} // namespace PartialSuffix
