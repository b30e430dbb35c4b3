/*
 * Checks the file through the open descriptor rather than the path, so the type and size kept
 * belong to what was opened; otherwise the object stays closed.
 */
#include "decoding/RegularFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

RegularFile::RegularFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return;
    m_fd.reset(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        m_fd.close();
        return;
    }
    m_size = qint64(info.st_size);
}

QByteArray RegularFile::procPath() const
{
    return "/proc/self/fd/" + QByteArray::number(m_fd.get());
}
