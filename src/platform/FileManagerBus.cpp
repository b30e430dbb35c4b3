#include "platform/FileManagerBus.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QUrl>

namespace FileManagerBus {

namespace {

void call(const QString &method, const QStringList &absolutePaths, std::function<void()> fallback,
          const QDBusConnection &bus)
{
    QStringList uris;
    for (const QString &p : absolutePaths)
        uris.append(uri(p));
    if (!bus.isConnected()) {
        if (fallback)
            fallback();
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                                          QString::fromLatin1(interface), method);
    // The second argument is a startup notification id; none is known here.
    message << uris << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [fallback = std::move(fallback)](QDBusPendingCallWatcher *finished) {
                         finished->deleteLater();
                         if (finished->isError() && fallback)
                             fallback();
                     });
}

} // namespace

QString uri(const QString &absolutePath)
{
    return QUrl::fromLocalFile(absolutePath).toString(QUrl::FullyEncoded);
}

void showItems(const QStringList &absolutePaths, std::function<void()> fallback, const QDBusConnection &bus)
{
    call(QStringLiteral("ShowItems"), absolutePaths, std::move(fallback), bus);
}

void showFolders(const QStringList &absolutePaths, std::function<void()> fallback, const QDBusConnection &bus)
{
    call(QStringLiteral("ShowFolders"), absolutePaths, std::move(fallback), bus);
}

} // namespace FileManagerBus
