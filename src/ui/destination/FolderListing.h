#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class DeviceWork;

// The folders that already lie below the destination, listed once per folder and kept until the layout panel
// resets the listing (a new destination, an offload starting or ending, a drive mounted or ejected). The disk is read
// on workers, never on the main thread: a destination that stops answering (a network folder whose server went away,
// a folder whose create hangs there) must not hold the window.
class FolderListing : public QObject
{
    Q_OBJECT

public:
    // A folder's subfolder names, or none when there is no such folder.
    using Lister = std::function<std::optional<QStringList>(const QString &folderPath)>;

    // At most this many names of one folder are listed.
    static constexpr qsizetype maxNames = 500;

    FolderListing();
    ~FolderListing() override;

    // `path` is relative to `root`, "" for the root itself. A folder without an answer is listed once, then its
    // answer (also "no such folder") is kept. `lister` answers at once, on the calling thread.
    std::optional<QStringList> subfolders(const QString &root, const QString &path, const Lister &lister);
    // The same from the disk, read on a worker: until the answer arrives (answered()), a folder shows as it was
    // listed before the last reset, or as absent when it never was.
    std::optional<QStringList> subfoldersOnDisk(const QString &root, const QString &path);
    // Answers still on their way are dropped, and a listing that hangs is left behind.
    void reset();

    // The disk's answer: visible subfolders (symbolic links not followed) in the order the file system gives them,
    // at most maxNames; none when `folderPath` is not a folder; an empty list when it cannot be read.
    static std::optional<QStringList> diskSubfolders(const QString &folderPath);

Q_SIGNALS:
    // A listing read on a worker arrived and changed what a folder shows.
    void answered();

private:
    void store(const QString &key, const std::optional<QStringList> &names);

    QHash<QString, std::optional<QStringList>> m_cache;  // answers since the last reset
    QHash<QString, std::optional<QStringList>> m_before; // answers before it, shown until the new ones arrive
    QSet<QString> m_asked;                               // on a worker now
    std::unique_ptr<DeviceWork> m_work;                  // made again at every reset
};
