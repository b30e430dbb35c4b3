#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

class SpawnedProgram;

// A destination folder on a FUSE file system of our own that flips the first byte of every read of one copy while it
// is being verified (its in-progress name contains `fragment`); all else passes through to a temporary folder.
// Mounting FUSE needs /dev/fuse and fusermount3; unmounted when destroyed.
class DamagingFolder
{
public:
    // `program` is the file system's executable.
    DamagingFolder(const QString &program, const QString &fragment);
    ~DamagingFolder();
    DamagingFolder(const DamagingFolder &) = delete;
    DamagingFolder &operator=(const DamagingFolder &) = delete;

    // Empty when the file system could not be mounted, with the reason in error().
    QString path() const { return m_mounted ? m_mountPoint.path() : QString(); }
    QString error() const { return m_error; }

private:
    QTemporaryDir m_backing;
    QTemporaryDir m_mountPoint;
    std::unique_ptr<SpawnedProgram> m_program;
    bool m_mounted = false;
    QString m_error;
};
