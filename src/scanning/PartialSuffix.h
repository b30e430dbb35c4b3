#pragma once

#include <QLatin1String>
#include <QString>

namespace LegacyMigration {

// Appended to the whole name of a copy while it is written and verified; removed by the rename that finishes it.
inline constexpr QLatin1String partialSuffix(".orvel-partial");
// What the earlier product left on its unfinished copies.
inline constexpr QLatin1String legacyPartialSuffix(".pimbrook-partial");

// The name without a trailing ".orvel-partial", else without a trailing ".pimbrook-partial", else unchanged; at
// most one suffix is removed.
inline QString withoutPartialSuffix(const QString &name)
{
    if (name.endsWith(partialSuffix))
        return name.chopped(partialSuffix.size());
    if (name.endsWith(legacyPartialSuffix))
        return name.chopped(legacyPartialSuffix.size());
    return name;
}

} // namespace LegacyMigration
