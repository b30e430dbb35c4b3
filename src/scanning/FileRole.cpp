/*
 * Converts roles to and from text; parsing compares with rawValue() itself, so both directions
 * share one spelling.
 */
#include "scanning/FileRole.h"

QString FileRole::rawValue() const
{
    switch (m_value) {
    case proxy:
        return QStringLiteral("proxy");
    case sidecar:
        return QStringLiteral("sidecar");
    case main:
        break;
    }
    return QStringLiteral("main");
}

std::optional<FileRole> FileRole::fromRawValue(QStringView raw)
{
    for (FileRole role : {FileRole(main), FileRole(proxy), FileRole(sidecar)}) {
        // The comparison is exact: "Proxy" gives no role.
        if (raw == role.rawValue())
            return role;
    }
    return std::nullopt;
}
