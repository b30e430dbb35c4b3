/*
 * Builds the set on the first call and hands out a reference to that same set on every later one.
 */
#include "app/media/NoPreviewFormats.h"

namespace NoPreviewFormats {

const QSet<QString> &extensions()
{
    static const QSet<QString> set{QStringLiteral("braw"), QStringLiteral("r3d"), QStringLiteral("mxf"),
                                   QStringLiteral("crm"),  QStringLiteral("ari"), QStringLiteral("cine"),
                                   QStringLiteral("nev")};
    return set;
}

} // namespace NoPreviewFormats
