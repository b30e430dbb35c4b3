#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The folders that already lie below the destination, listed once per folder and kept until the layout panel
// resets the listing (a new destination, an offload starting or ending, a drive mounted or ejected).
class FolderListing
{
public:
    // A folder's subfolder names, or none when there is no such folder.
    using Lister = std::function<std::optional<QStringList>(const QString &folderPath)>;

    // At most this many names of one folder are listed.
    static constexpr qsizetype maxNames = 500;

    // `path` is relative to `root`, "" for the root itself. A folder without an answer is listed once, then its
    // answer (also "no such folder") is kept.
    std::optional<QStringList> subfolders(const QString &root, const QString &path, const Lister &lister);
    void reset();

    // The disk's answer: visible subfolders (symbolic links not followed) in the order the file system gives them,
    // at most maxNames; none when `folderPath` is not a folder; an empty list when it cannot be read.
    static std::optional<QStringList> diskSubfolders(const QString &folderPath);

private:
    QHash<QString, std::optional<QStringList>> m_cache;
};
