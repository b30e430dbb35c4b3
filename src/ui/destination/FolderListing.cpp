/*
 * Answers which subfolders a folder has from a cache keyed by root and path, filled at once by a
 * caller's lister or later by a worker. A worker's answer returns through store(). reset() turns
 * the current answers into a fallback, so the next question reads the disk anew while the old
 * names still show.
 */
#include "ui/destination/FolderListing.h"

#include "platform/DeviceWork.h"

#include <QDirIterator>
#include <QFileInfo>

namespace {

// The NUL keeps the parts apart: "/a" with "b/c" and "/a/b" with "c" get different keys.
QString keyOf(const QString &root, const QString &path)
{
    return root + QChar(u'\0') + path;
}

} // namespace

FolderListing::FolderListing() = default;

// Waits for no listing: one that hangs is left behind.
FolderListing::~FolderListing() = default;

std::optional<QStringList> FolderListing::subfolders(const QString &root, const QString &path, const Lister &lister)
{
    const QString key = keyOf(root, path);
    if (const auto found = m_cache.constFind(key); found != m_cache.constEnd())
        return *found;
    const QString folder = path.isEmpty() ? root : root + u'/' + path;
    std::optional<QStringList> names = lister ? lister(folder) : std::nullopt;
    m_cache.insert(key, names);
    return names;
}

std::optional<QStringList> FolderListing::subfoldersOnDisk(const QString &root, const QString &path)
{
    const QString key = keyOf(root, path);
    if (const auto found = m_cache.constFind(key); found != m_cache.constEnd())
        return *found;
    // While a listing is out, further calls for the same key start no second one.
    if (!m_asked.contains(key)) {
        m_asked.insert(key);
        if (!m_work)
            m_work = std::make_unique<DeviceWork>(DeviceWork::Options{QStringLiteral("destination folders"), 4, 0});
        const QString folder = path.isEmpty() ? root : root + u'/' + path;
        m_work->run(this, [folder] { return diskSubfolders(folder); },
                    [this, key](const std::optional<QStringList> &names) { store(key, names); });
    }
    return m_before.value(key);
}

void FolderListing::store(const QString &key, const std::optional<QStringList> &names)
{
    // This is what callers were shown meanwhile. If the old and new answers are both {A, B}, no
    // signal goes out.
    const std::optional<QStringList> shown = m_before.value(key);
    m_asked.remove(key);
    m_cache.insert(key, names);
    if (names != shown)
        Q_EMIT answered();
}

void FolderListing::reset()
{
    // Merged, not replaced: a folder last listed two resets ago keeps its old answer to show.
    m_before.insert(m_cache);
    m_cache.clear();
    m_asked.clear();
    // Its answers describe the folders before the reset: the pool goes with them, without waiting for any.
    m_work.reset();
}

std::optional<QStringList> FolderListing::diskSubfolders(const QString &folderPath)
{
    const QFileInfo info(folderPath);
    if (!info.exists() || !info.isDir())
        return std::nullopt;
    QStringList names;
    QDirIterator it(folderPath, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    while (names.size() < maxNames && it.hasNext()) {
        it.next();
        names.append(it.fileName());
    }
    return names;
}
