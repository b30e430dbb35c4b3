#include "stores/StoreFile.h"

#include "platform/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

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

std::optional<QJsonObject> StoreFile::read(QString *error)
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_unreadable = true;
        *error = file.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFile::NoError) {
        m_unreadable = true;
        *error = file.errorString();
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        m_unreadable = true;
        *error = QStringLiteral("The file isn’t valid JSON (%1 at byte %2).")
                     .arg(parseError.errorString())
                     .arg(parseError.offset);
        return std::nullopt;
    }
    if (!document.isObject()) {
        m_unreadable = true;
        *error = QStringLiteral("The file doesn’t hold a JSON object.");
        return std::nullopt;
    }
    return document.object();
}

std::optional<QString> StoreFile::setAside()
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int attempt = 1; attempt < 1000; ++attempt) {
        QString candidate = m_path + QStringLiteral(".unreadable-") + stamp;
        if (attempt > 1)
            candidate += u'-' + QString::number(attempt);
        if (QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink())
            continue;
        QFile file(m_path);
        if (!file.rename(candidate))
            return QStringLiteral("The unreadable file couldn’t be set aside (%1).").arg(file.errorString());
        m_setAsidePath = candidate;
        qCWarning(Log::app) << "Set an unreadable store file aside as" << candidate;
        return std::nullopt;
    }
    return QStringLiteral("The unreadable file couldn’t be set aside.");
}

std::optional<QString> StoreFile::write(const QJsonObject &root)
{
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("The folder “%1” couldn’t be created.").arg(folder);
    if (m_unreadable && exists()) {
        if (auto failure = setAside())
            return failure;
    }
    m_unreadable = false;

    // QJsonObject keeps its members sorted by key, so the indented form has sorted keys at every level.
    QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
    if (m_escapeSlashes)
        bytes.replace('/', "\\/"); // a "/" can only occur inside a string, where "\/" is its escaped form

    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}
