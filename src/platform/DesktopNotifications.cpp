#include "platform/DesktopNotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

QDBusMessage methodCall(const char *method)
{
    return QDBusMessage::createMethodCall(QLatin1String(DesktopNotifications::service),
                                          QLatin1String(DesktopNotifications::path),
                                          QLatin1String(DesktopNotifications::interface), QLatin1String(method));
}

} // namespace

DesktopNotifications::DesktopNotifications(const QDBusConnection &connection, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
{
    // Naming the service makes QtDBus deliver only signals whose sender is the service's current owner.
    m_connection.connect(QLatin1String(service), QLatin1String(path), QLatin1String(interface),
                         QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
    m_connection.connect(QLatin1String(service), QLatin1String(path), QLatin1String(interface),
                         QStringLiteral("NotificationClosed"), this, SLOT(onNotificationClosed(uint, uint)));
}

void DesktopNotifications::capabilities(std::function<void(const Expected<QStringList> &capabilities)> done)
{
    auto *watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(methodCall("GetCapabilities")), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        const QDBusPendingReply<QStringList> reply = *watcher;
        done(reply.isError() ? Expected<QStringList>(Failure{reply.error().message()})
                             : Expected<QStringList>(reply.value()));
    });
}

void DesktopNotifications::notify(const Notification &notification,
                                  std::function<void(const Expected<quint32> &id)> done)
{
    QDBusMessage call = methodCall("Notify");
    call << notification.appName << notification.replacesId << notification.icon << notification.summary
         << notification.body << notification.actions << notification.hints << notification.expireTimeout;
    auto *watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        const QDBusPendingReply<uint> reply = *watcher;
        done(reply.isError() ? Expected<quint32>(Failure{reply.error().message()}) : Expected<quint32>(reply.value()));
    });
}

void DesktopNotifications::close(quint32 id)
{
    QDBusMessage call = methodCall("CloseNotification");
    call << id;
    m_connection.asyncCall(call);
}

void DesktopNotifications::onActionInvoked(uint id, const QString &actionKey)
{
    Q_EMIT actionInvoked(id, actionKey);
}

void DesktopNotifications::onNotificationClosed(uint id, uint reason)
{
    Q_EMIT notificationClosed(id, reason);
}
