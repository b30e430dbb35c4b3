/*
 * Reads one JSON store file and replaces it as a whole. read() records a failure in m_unreadable,
 * and write() consults that mark: it creates the folder, moves an unreadable file out of the way,
 * and only then hands the new bytes to AtomicFile. A store should therefore read before its first
 * write, since without a failed read or markUnreadable() the existing file is simply replaced.
 */
#include "stores/StoreFile.h"

#include "platform/AtomicFile.h"
#include "platform/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>


StoreFile::StoreFile(QString path, bool escapeSlashes)
    : m_path(std::move(path))
    , m_escapeSlashes(escapeSlashes)
{
}

QString StoreFile::supportFolderOf(const QString &product)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' + product;
}

QString StoreFile::applicationSupportFolder()
{
    return supportFolderOf(QStringLiteral("Orvel"));
}

QString StoreFile::defaultPath(const QString &fileName)
{
    return applicationSupportFolder() + u'/' + fileName;
}

bool StoreFile::exists() const
{
    // A dangling link or an unreadable entry still counts: something is there that must not be silently replaced.
    return QFileInfo(m_path).exists() || QFileInfo(m_path).isSymLink();
}

// A successful read doesn't clear an earlier mark; write() does that. An absent file fails at
// open() and is marked too, which is harmless because write() also asks exists().
Expected<QJsonObject> StoreFile::read()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_unreadable = true;
        return Failure{file.errorString()};
    }
    const QByteArray bytes = file.readAll();
    // readAll() returns whatever it got before an error, so a cut-off read shows only in the
    // file's error state.
    if (file.error() != QFile::NoError) {
        m_unreadable = true;
        return Failure{file.errorString()};
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        m_unreadable = true;
        return Failure{QStringLiteral("The file isn’t valid JSON (%1 at byte %2).")
                     .arg(parseError.errorString())
                     .arg(parseError.offset)};
    }
    if (!document.isObject()) {
        m_unreadable = true;
        return Failure{QStringLiteral("The file doesn’t hold a JSON object.")};
    }
    return Expected{document.object()};
}

Expected<void> StoreFile::makeFolder(const QString &folder)
{
    const QByteArray path = QFile::encodeName(QDir::cleanPath(folder));
    int code = 0;
    // Starts at 1 to step over the leading slash. For "/a/b" it creates "/a" at end 2 and "/a/b"
    // at end 4, parents first.
    for (qsizetype end = 1; end <= path.size() && code == 0; ++end) {
        if (end < path.size() && path.at(end) != '/')
            continue;
        if (::mkdir(path.left(end).constData(), 0777) != 0 && errno != EEXIST)
            code = errno;
    }
    // EEXIST doesn't tell a folder from a plain file. stat() follows links, so a link to a folder
    // passes and a plain file becomes ENOTDIR.
    struct stat info;
    if (code == 0 && ::stat(path.constData(), &info) != 0)
        code = errno;
    else if (code == 0 && !S_ISDIR(info.st_mode))
        code = ENOTDIR;
    if (code == 0)
        return {};
    return Failure{QStringLiteral("The folder “%1” couldn’t be created (%2).")
                       .arg(folder, QString::fromLocal8Bit(std::strerror(code)))};
}

Expected<void> StoreFile::setAside()
{
    const Expected<QString> aside = AtomicFile::setAside(m_path, u"unreadable", QDateTime::currentDateTimeUtc());
    if (!aside)
        return aside.failure();
    m_setAsidePath = QFileInfo(m_path).absoluteDir().filePath(*aside);
    qCWarning(Log::app) << "Set an unreadable store file aside as" << m_setAsidePath;
    return {};
}

Expected<void> StoreFile::write(const QJsonObject &root)
{
    if (const Expected<void> folder = makeFolder(QFileInfo(m_path).absolutePath()); !folder)
        return folder;
    if (m_unreadable && exists()) {
        if (const Expected<void> aside = setAside(); !aside)
            return aside;
    }
    // Cleared only once the old file has been moved; after a failed move the mark stays and the
    // next write tries again.
    m_unreadable = false;

    // QJsonObject keeps its members sorted by key, so the indented form has sorted keys at every level.
    QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
    if (m_escapeSlashes)
        bytes.replace('/', "\\/"); // a "/" can only occur inside a string, where "\/" is its escaped form

    return AtomicFile::write(m_path, bytes);
}
