#include "engine/CopyDrive.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// The folder of `path`, or the nearest one above it that is there, links resolved; none when the drive answered a
// look with an error other than "not there".
std::optional<QString> nearestFolder(const QString &path)
{
    QString folder = QFileInfo(path).path();
    for (;;) {
        struct stat status;
        if (::stat(QFile::encodeName(folder).constData(), &status) == 0)
            break;
        if ((errno != ENOENT && errno != ENOTDIR) || folder == u'/')
            return std::nullopt;
        folder = QFileInfo(folder).path();
    }
    const QString resolved = QFileInfo(folder).canonicalFilePath();
    if (resolved.isEmpty())
        return std::nullopt;
    return resolved;
}

// A folder that can be opened and read to its end.
bool listable(const QString &folder)
{
    DIR *listing = ::opendir(QFile::encodeName(folder).constData());
    if (!listing)
        return false;
    errno = 0;
    while (::readdir(listing)) {
    }
    const bool read = errno == 0;
    ::closedir(listing);
    return read;
}

} // namespace

std::optional<CopyDrive> CopyDrive::of(const QString &copyPath, const CopyPlaces &places)
{
    const std::optional<QString> folder = nearestFolder(copyPath);
    if (!folder)
        return std::nullopt;
    std::optional<CopyPlaces::Holder> holder = places.holderOf(*folder);
    if (!holder)
        return std::nullopt;
    return CopyDrive(std::move(*holder));
}

bool CopyDrive::answers(const QString &copyPath, const CopyPlaces &now) const
{
    const std::optional<CopyDrive> found = of(copyPath, now);
    return found && found->m_holder == m_holder && listable(m_holder.mountPoint);
}
