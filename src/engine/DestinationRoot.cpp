/*
 * Opens the destination folder once and remembers its device and inode, so that a later look at
 * the path can tell the same folder from another one mounted there. Folders below are reached step
 * by step through descriptors, starting from the root's, so openFolder needs a root that opened.
 */
#include "engine/DestinationRoot.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

DestinationRoot::DestinationRoot(const QString &path) : m_path(path)
{
    auto root = std::make_shared<Descriptor>(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat info;
    if (root->valid() && ::fstat(root->get(), &info) == 0) {
        m_device = info.st_dev;
        m_inode = info.st_ino;
        // Kept only once fstat has filled both numbers, so a set m_root means there is something
        // to compare with.
        m_root = std::move(root);
    }
}

bool DestinationRoot::stillThere() const
{
    struct stat info;
    return m_root && ::stat(QFile::encodeName(m_path).constData(), &info) == 0 && info.st_dev == m_device
           && info.st_ino == m_inode;
}

QString DestinationRoot::name() const
{
    const QString name = QFileInfo(m_path).fileName();
    // A path ending in a slash has an empty file name, so "/" is shown whole.
    return name.isEmpty() ? m_path : name;
}

std::variant<std::shared_ptr<const Descriptor>, int> DestinationRoot::openFolder(const QString &relative,
                                                                                  QList<CreatedFolder> &created)
{
    if (relative.isEmpty())
        return m_root;
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    if (const int fd = ::openat(m_root->get(), QFile::encodeName(relative).constData(), flags); fd >= 0)
        return std::make_shared<const Descriptor>(fd);
    if (errno != ENOENT)
        return errno;
    std::shared_ptr<const Descriptor> parent = m_root;
    QString parentPath;
    for (const QString &level : relative.split(u'/', Qt::SkipEmptyParts)) {
        const QString path = parentPath.isEmpty() ? level : parentPath + u'/' + level;
        const QByteArray name = QFile::encodeName(level);
        int made = 0;
        {
            // Covers the mkdirat alone. The mutex is not recursive: a thread that has holdNames()
            // must let go before calling openFolder, or it waits for itself.
            const std::lock_guard naming(m_naming);
            made = ::mkdirat(parent->get(), name.constData(), 0777) == 0 ? 0 : errno;
        }
        // Noted before the open, so a folder made here is reported even when opening it fails.
        if (made == 0)
            created.append(CreatedFolder{path, parentPath, parent});
        else if (made != EEXIST)
            return made;
        auto child = std::make_shared<const Descriptor>(::openat(parent->get(), name.constData(), flags));
        if (!child->valid())
            return errno;
        parent = std::move(child);
        parentPath = path;
    }
    return parent;
}
