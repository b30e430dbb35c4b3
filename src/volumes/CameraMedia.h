#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Whether a volume's folders look like a camera's: one of the folder layouts that cameras write, or media files at the
// top level or one folder down. Reads a bounded number of folders, in the order the file system lists them.
namespace CameraMedia {

// The names in a folder, hidden ones included, in file-system order; at most `limit` names when it is not negative.
// Nothing when the folder cannot be listed.
using Lister = std::function<std::optional<QStringList>(const QString &folder, qsizetype limit)>;

const QStringList &markerFolders();

std::optional<QStringList> diskList(const QString &folder, qsizetype limit = -1);

// `visible` are the names at the root that do not begin with ".", in listing order.
bool hasCameraFolders(const QString &root, const QStringList &visible, const Lister &list = diskList);
bool looksLikeCameraMedia(const QString &root, const Lister &list = diskList);

// The text after the last "." of a name; empty when there is none.
QString pathExtension(const QString &name);

} // namespace CameraMedia
