/*
 * Converts list scopes to their stored names and back.
 */
#include "app/ListScope.h"

namespace ListScopes {

QString rawValue(ListScope scope)
{
    switch (scope) {
    case ListScope::toCopy:
        return QStringLiteral("toCopy");
    case ListScope::offloaded:
        return QStringLiteral("offloaded");
    case ListScope::skipped:
        return QStringLiteral("skipped");
    }
    return {};
}

std::optional<ListScope> fromRawValue(QStringView raw)
{
    // Compares with rawValue() so the names are spelled in one place; a new scope must be added to
    // this list too, or its name reads back as nothing.
    for (ListScope scope : {ListScope::toCopy, ListScope::offloaded, ListScope::skipped})
        if (raw == rawValue(scope))
            return scope;
    return std::nullopt;
}

} // namespace ListScopes
