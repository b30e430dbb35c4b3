#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A temporary folder that tests fill with files; removed with everything in it when the value goes.
class TestTree
{
public:
    TestTree();
    explicit TestTree(const QString &parentFolder);

    QString root() const { return m_dir.path(); }
    QString path(const QString &relative) const;

    // Writes `bytes` to `relative`, creating its folders; returns the absolute path.
    QString write(const QString &relative, const QByteArray &bytes = {});
    // Writes `size` pseudo-random bytes derived from `seed`.
    QString writeRandom(const QString &relative, qint64 size, quint32 seed = 1);
    QString makeFolder(const QString &relative);
    static bool setModificationTime(const QString &absolutePath, const QDateTime &when);

private:
    QTemporaryDir m_dir;
};

// Every file below `root`, hidden ones included, as sorted paths relative to it.
QStringList filesBelow(const QString &root);
