#pragma once

#include <QString>
#include <QTemporaryDir>

// A tmpfs of a few pages mounted on a temporary folder, to fill up for real. Needs root (or CAP_SYS_ADMIN); where
// it cannot be mounted, `unavailableReason()` says why and the test should skip. Unmounted when it goes.
class SmallTmpfs
{
public:
    // With `inodes` set, no more than that many files and folders fit, its root included: a disk full for new files
    // while files already there can still grow.
    explicit SmallTmpfs(qint64 sizeBytes, int inodes = 0);
    ~SmallTmpfs();
    SmallTmpfs(const SmallTmpfs &) = delete;
    SmallTmpfs &operator=(const SmallTmpfs &) = delete;

    // Empty once mounted.
    const QString &unavailableReason() const { return m_unavailable; }
    QString root() const { return m_dir.path(); }
    QString path(const QString &relative) const { return m_dir.path() + u'/' + relative; }
    // Fills what is left with one file, so that the next byte written anywhere on it fails with ENOSPC.
    void fill(const QString &relative = QStringLiteral("filler"));
    // Makes room again, as a user who cleared the disk: the same mount, larger. True when it worked.
    bool grow(qint64 sizeBytes, int inodes);
    // Takes the disk away, as a drive unmounted while in use. True when it went.
    bool unmount();

private:
    QTemporaryDir m_dir;
    QString m_unavailable;
    bool m_mounted = false;
};

// Skips the current test when the tmpfs could not be mounted.
#define ORVEL_REQUIRE_TMPFS(fs)                                                                                        \
    do {                                                                                                               \
        if (!(fs).unavailableReason().isEmpty())                                                                       \
            GTEST_SKIP() << (fs).unavailableReason().toStdString();                                                    \
    } while (false)
