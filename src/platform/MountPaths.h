#pragma once

#include <QString>

// Absolute paths taken apart and put together around a mount point or a file system's root folder ("/" included).
namespace MountPaths {

// `path` is `folder` or lies below it, by whole components.
bool isBeneath(const QString &path, const QString &folder);
// The path below `folder`, without a leading "/"; empty for the folder itself.
QString below(const QString &path, const QString &folder);
// `relative` (no leading "/") below `folder`; the folder itself for an empty one.
QString joined(const QString &folder, const QString &relative);

} // namespace MountPaths
