#include "ui/destination/FolderListing.h"

#include <QDirIterator>
#include <QFileInfo>

std::optional<QStringList> FolderListing::subfolders(const QString &root, const QString &path, const Lister &lister)
{
    const QString key = root + QChar(u'\0') + path;
    if (const auto found = m_cache.constFind(key); found != m_cache.constEnd())
        return *found;
    const QString folder = path.isEmpty() ? root : root + u'/' + path;
    std::optional<QStringList> names = lister ? lister(folder) : std::nullopt;
    m_cache.insert(key, names);
    return names;
}

void FolderListing::reset()
{
    m_cache.clear();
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
