/*
 * Sends a list of paths to the desktop's file manager and reports the outcome through callbacks.
 * Both public functions differ only in the D-Bus method they name; the shared helper encodes the
 * paths, sends the message and leaves a watcher to choose a callback when the reply or error
 * arrives.
 */
#include "platform/FileManagerBus.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QUrl>

namespace FileManagerBus {

namespace {

void call(const QString &method, const QStringList &absolutePaths, std::function<void()> fallback,
          const QDBusConnection &bus, std::function<void()> shown)
{
    QStringList uris;
    for (const QString &p : absolutePaths)
        uris.append(uri(p));
    // Without a connection the fallback runs before this function returns, so callers must be
    // ready for it synchronously as well as later.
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
    // The watcher has no parent and outlives this call, so the handler frees it, using deleteLater
    // because the watcher is still emitting its signal.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [fallback = std::move(fallback), shown = std::move(shown)](QDBusPendingCallWatcher *finished) {
                         finished->deleteLater();
                         if (finished->isError()) {
                             if (fallback)
                                 fallback();
                         } else if (shown) {
                             shown();
                         }
                     });
}

} // namespace

QString uri(const QString &absolutePath)
{
    return QUrl::fromLocalFile(absolutePath).toString(QUrl::FullyEncoded);
}

void showItems(const QStringList &absolutePaths, std::function<void()> fallback, const QDBusConnection &bus,
               std::function<void()> shown)
{
    call(QStringLiteral("ShowItems"), absolutePaths, std::move(fallback), bus, std::move(shown));
}

void showFolders(const QStringList &absolutePaths, std::function<void()> fallback, const QDBusConnection &bus,
                 std::function<void()> shown)
{
    call(QStringLiteral("ShowFolders"), absolutePaths, std::move(fallback), bus, std::move(shown));
}

} // namespace FileManagerBus
