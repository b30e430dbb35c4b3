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

// Hands the call to `take` once it has ended. A call that could not even be sent (no session bus) has ended before its
// watcher exists, and QtDBus never signals for it: that one is handed over on the next turn of the event loop, so that
// a desktop without a bus still gets its answer, an error.
void whenFinished(QObject *owner, const QDBusPendingCall &call, std::function<void(const QDBusPendingCall &)> take)
{
    auto *watcher = new QDBusPendingCallWatcher(call, owner);
    const auto deliver = [watcher, take = std::move(take)] {
        watcher->deleteLater();
        take(*watcher);
    };
    if (watcher->isFinished())
        QMetaObject::invokeMethod(watcher, deliver, Qt::QueuedConnection);
    else
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, deliver);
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
    const QDBusPendingCall call = m_connection.asyncCall(methodCall("GetCapabilities"));
    whenFinished(this, call, [done = std::move(done)](const QDBusPendingCall &ended) {
        const QDBusPendingReply<QStringList> reply = ended;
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
    whenFinished(this, m_connection.asyncCall(call), [done = std::move(done)](const QDBusPendingCall &ended) {
        const QDBusPendingReply<uint> reply = ended;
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
