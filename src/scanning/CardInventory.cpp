#include "scanning/CardInventory.h"

#include <QFile>

#include <sys/stat.h>

namespace {

// A leading "/" is a component of its own; empty texts between repeated slashes are dropped.
QStringList componentsOf(const QString &path)
{
    QStringList components;
    if (path.startsWith(u'/'))
        components << QStringLiteral("/");
    components << path.split(u'/', Qt::SkipEmptyParts);
    return components;
}

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return QString();
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

} // namespace

CardInventory CardInventory::classify(const QList<Clip> &files, const QString &volumeIdentity,
                                      const QHash<QString, LedgerEntry> &entries, const FileSize &fileSize)
{
    CardInventory inventory;
    QStringList copyFolders;
    for (const Clip &clip : files) {
        const auto found = entries.constFind(clip.ledgerKey(volumeIdentity));
        if (found == entries.constEnd() || found->size != clip.size) {
            inventory.newClips.append(clip);
            continue;
        }
        const std::optional<qint64> copySize = fileSize(found->destinationPath);
        if (!copySize || *copySize != clip.size) {
            inventory.missing.append(clip);
            continue;
        }
        inventory.offloaded.append(clip);
        copyFolders.append(folderOf(found->destinationPath));
    }
    inventory.copiesFolder = commonFolder(copyFolders);
    return inventory;
}

std::optional<QString> CardInventory::commonFolder(const QStringList &folders)
{
    if (folders.isEmpty())
        return std::nullopt;
    QStringList common = componentsOf(folders.first());
    for (qsizetype i = 1; i < folders.size() && !common.isEmpty(); ++i) {
        const QStringList components = componentsOf(folders.at(i));
        qsizetype shared = 0;
        while (shared < common.size() && shared < components.size() && common.at(shared) == components.at(shared))
            ++shared;
        common.resize(shared);
    }
    if (common.isEmpty())
        return std::nullopt;
    if (common.first() == u'/')
        return QStringLiteral("/") + QStringList(common.mid(1)).join(u'/');
    return common.join(u'/');
}

std::optional<qint64> CardInventory::diskFileSize(const QString &path)
{
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return qint64(status.st_size);
}
