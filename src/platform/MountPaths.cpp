/*
 * Splits and rejoins absolute paths by string work, with "/" handled apart because it already ends
 * in the separator.
 */
#include "platform/MountPaths.h"

namespace MountPaths {

bool isBeneath(const QString &path, const QString &folder)
{
    if (folder == QLatin1String("/"))
        return path.startsWith(u'/');
    return path == folder || path.startsWith(folder + u'/');
}

QString below(const QString &path, const QString &folder)
{
    if (path == folder)
        return {};
    // "/media/card/a" below "/media/card" drops 11 + 1 characters and gives "a"; the caller must
    // know that `path` lies beneath `folder`.
    return path.mid(folder == QLatin1String("/") ? 1 : folder.size() + 1);
}

QString joined(const QString &folder, const QString &relative)
{
    if (relative.isEmpty())
        return folder;
    if (folder == QLatin1String("/"))
        return u'/' + relative;
    return folder + u'/' + relative;
}

} // namespace MountPaths
