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
    // `program` is the file system's executable. With `stall`, nothing is damaged: once a first verified copy has taken
    // its final name, every later open, read, write or file flush blocks until kill(), while renames and folder
    // flushes still answer (the copies verified by then become durable); a write to any copy but the first waits for
    // that moment, so the first copy alone takes its final name while the next one is being written. The folder is
    // mounted in a new folder below `parent` (a card's folder goes below /media), or in a temporary one.
    DamagingFolder(const QString &program, const QString &fragment, bool stall = false, const QString &parent = {});
    // A folder whose names containing `fragment` stop answering any look-up once hangNow() was called: a stat of
    // them blocks until kill(). Until then everything passes through.
    struct Hanging
    {
    };
    DamagingFolder(const QString &program, const QString &fragment, Hanging);
    // A folder that holds one file, `name` with `bytes`, as a disk with a bad sector at `offset` holds it: every read of
    // it that reaches the offset fails (EIO), whichever name the file has by then; what lies before reads as written.
    // Files made in the folder later read whole. With `directIo` the file is read without the kernel's cache, each
    // request as the reader made it; `failing` says which of the reads that reach the offset fail (with `openOnce` and
    // `openAlways`, none: the file's first open, or every open, fails instead).
    struct BadSector
    {
        QString name;
        QByteArray bytes;
        qint64 offset = 0;
        bool directIo = false;
        enum class Failing { always, once, everyOther, openOnce, openAlways } failing = Failing::always;
    };
    DamagingFolder(const QString &program, const BadSector &badSector);
    // In a Hanging folder: from now on, names with the fragment never answer.
    bool hangNow();
    ~DamagingFolder();
    DamagingFolder(const DamagingFolder &) = delete;
    DamagingFolder &operator=(const DamagingFolder &) = delete;

    // Empty when the file system could not be mounted, with the reason in error().
    QString path() const { return m_mounted ? m_mountPoint.path() : QString(); }
    QString error() const { return m_error; }
    // The folder's backing files, as they were written.
    QString backingPath() const { return m_backing.path(); }
    // From now on every open, read, write, flush and rename blocks until kill(), as on a card reader that died.
    void stopAnswering();
    // Ends the file system at once: calls blocked in it fail, and the mount is taken away.
    void kill();
    // After kill(): the same files at the same path again, passed through untouched.
    bool mountAgain();

private:
    bool mount(const QStringList &arguments);

    QString m_programPath;
    QTemporaryDir m_backing;
    QTemporaryDir m_mountPoint;
    std::unique_ptr<SpawnedProgram> m_program;
    bool m_mounted = false;
    QString m_error;
};
