#pragma once

#include <QString>

#include <optional>

// ext4 gives a freed inode number to the next folder made: what a bookmark that knows its folder by that number meets
// once the folder is deleted.
namespace InodeReuse {

quint64 inodeOf(const QString &path);

// Makes folders in `parent` until one gets the freed number `inode`, and names that one `name`. Nothing when no folder
// got it within a bounded number of tries: tmpfs never gives a number out twice, and another process may take it first.
std::optional<QString> makeFolderTaking(const QString &parent, const QString &name, quint64 inode);

} // namespace InodeReuse
