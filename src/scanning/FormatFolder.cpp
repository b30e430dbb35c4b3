/*
 * Derives a folder name from an extension in fixed steps: lower-case, replace by alias,
 * upper-case, make safe.
 */
#include "scanning/FormatFolder.h"

#include "platform/Text.h"
#include "scanning/NameRules.h"

namespace FormatFolder {

const QHash<QString, QString> &aliases()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("jpeg"), QStringLiteral("jpg")},
        {QStringLiteral("jpe"), QStringLiteral("jpg")},
        {QStringLiteral("tiff"), QStringLiteral("tif")},
    };
    return table;
}

std::optional<QString> name(const QString &extension)
{
    const QString lower = Text::lowercased(extension);
    if (lower.isEmpty())
        return std::nullopt;
    // An extension without an alias stands for itself: "Jpeg" goes by way of "jpeg" and "jpg" to
    // "JPG", "mp4" straight to "MP4", each then passed to safeComponent().
    const QString folder = NameRules::safeComponent(Text::uppercased(aliases().value(lower, lower)));
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

} // namespace FormatFolder
