/*
 * Builds file trees in a temporary folder and lists what a tree contains. Relative names are
 * resolved against that folder, and the writing methods create missing parent folders first. A
 * failed open or short write ends the program through qFatal, so a test does not go on with
 * incomplete input.
 */
#include "support/TestTree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>

TestTree::TestTree() = default;

TestTree::TestTree(const QString &parentFolder) : m_dir(parentFolder + QStringLiteral("/orvel-test-XXXXXX")) {}

QString TestTree::path(const QString &relative) const
{
    return m_dir.filePath(relative);
}

QString TestTree::makeFolder(const QString &relative)
{
    const QString absolute = path(relative);
    QDir().mkpath(absolute);
    return absolute;
}

QString TestTree::write(const QString &relative, const QByteArray &bytes)
{
    const QString absolute = path(relative);
    QDir().mkpath(QFileInfo(absolute).absolutePath());
    QFile file(absolute);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("TestTree: cannot write %s", qPrintable(absolute));
    return absolute;
}

// The same seed and size give the same bytes on each run, so a test can recreate its input. The
// data is written in pieces of 1 MiB: a size of 1,500,000 takes 1,048,576 bytes, then 451,424.
QString TestTree::writeRandom(const QString &relative, qint64 size, quint32 seed)
{
    const QString absolute = path(relative);
    QDir().mkpath(QFileInfo(absolute).absolutePath());
    QFile file(absolute);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("TestTree: cannot write %s", qPrintable(absolute));
    QRandomGenerator random(seed);
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (qint64 left = size; left > 0;) {
        const qint64 n = std::min<qint64>(left, chunk.size());
        // The whole chunk is refilled even when only part of it is written, which makes a shorter
        // file a prefix of a longer one with the same seed.
        random.fillRange(reinterpret_cast<quint32 *>(chunk.data()), chunk.size() / 4);
        if (file.write(chunk.constData(), n) != n)
            qFatal("TestTree: short write to %s", qPrintable(absolute));
        left -= n;
    }
    return absolute;
}

bool TestTree::setModificationTime(const QString &absolutePath, const QDateTime &when)
{
    const qint64 ms = when.toMSecsSinceEpoch();
    // Floor division so that times before 1970 keep their sub-second part correct.
    qint64 seconds = ms / 1000;
    qint64 millis = ms % 1000;
    // For -1500 ms, division gives -1 s and -500 ms; this turns them into -2 s and 500 ms, as the
    // nanosecond field must not be negative.
    if (millis < 0) {
        millis += 1000;
        seconds -= 1;
    }
    // The first entry is the access time, the second the modification time; both get the same
    // value.
    const timespec times[2] = {{seconds, long(millis * 1000000)}, {seconds, long(millis * 1000000)}};
    return utimensat(AT_FDCWD, QFile::encodeName(absolutePath).constData(), times, 0) == 0;
}

QStringList filesBelow(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(root).relativeFilePath(it.next()));
    // Directory order is unspecified, so sorting lets two listings be compared directly.
    files.sort();
    return files;
}
