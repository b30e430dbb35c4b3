/*
 * Mounts a size-limited tmpfs over a temporary folder, so that tests can meet a genuinely full or
 * vanished disk. The constructor either mounts it or records why it could not, and the mounted
 * flag then decides whether growing and unmounting do anything. Growing reuses the option text of
 * the first mount, with new limits.
 */
#include "support/SmallTmpfs.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// For 8192 bytes and 3 inodes this yields "size=8192,mode=0700,nr_inodes=3"; an inode count of 0
// leaves that limit unstated.
QByteArray optionsFor(qint64 sizeBytes, int inodes)
{
    QByteArray options = "size=" + QByteArray::number(sizeBytes) + ",mode=0700";
    if (inodes > 0)
        options += ",nr_inodes=" + QByteArray::number(inodes);
    return options;
}

} // namespace

SmallTmpfs::SmallTmpfs(qint64 sizeBytes, int inodes)
{
    if (::geteuid() != 0) {
        m_unavailable = QStringLiteral("mounting a tmpfs needs root");
        return;
    }
    const QByteArray options = optionsFor(sizeBytes, inodes);
    if (::mount("orvel-test", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData())
        != 0) {
        m_unavailable = QStringLiteral("tmpfs could not be mounted: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_mounted = true;
}

// Runs before m_dir is destroyed, so the temporary folder is no longer covered by the mount when
// it is removed.
SmallTmpfs::~SmallTmpfs()
{
    (void)unmount();
}

bool SmallTmpfs::unmount()
{
    if (!m_mounted)
        return false;
    // MNT_DETACH lets this succeed while files are still open there. On failure the flag stays
    // true, so the destructor tries again.
    m_mounted = ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH) != 0;
    return !m_mounted;
}

void SmallTmpfs::fill(const QString &relative)
{
    const QByteArray file = QFile::encodeName(path(relative));
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const QByteArray block(4096, 'f');
    for (;;) {
        const ssize_t n = ::write(fd, block.constData(), size_t(block.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
    }
    // Whatever a smaller piece can still take.
    const char one = 'f';
    while (::write(fd, &one, 1) == 1) {
    }
    ::close(fd);
}

bool SmallTmpfs::grow(qint64 sizeBytes, int inodes)
{
    return m_mounted
           && ::mount("orvel-test", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_REMOUNT | MS_NOSUID | MS_NODEV,
                      optionsFor(sizeBytes, inodes).constData())
                  == 0;
}
