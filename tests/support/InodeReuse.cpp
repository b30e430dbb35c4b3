#include "InodeReuse.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace InodeReuse {

quint64 inodeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

std::optional<QString> makeFolderTaking(const QString &parent, const QString &name, quint64 inode)
{
    QDir().mkpath(parent);
    // The folders that did not get the number stay: removed, each would free its own number for the next try.
    for (int attempt = 0; attempt < 64; ++attempt) {
        const QString made = parent + QStringLiteral("/.made-%1").arg(attempt);
        if (!QDir().mkdir(made) || inodeOf(made) != inode)
            continue;
        const QString named = parent + u'/' + name;
        return QDir().rename(made, named) ? std::optional(named) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace InodeReuse
