#pragma once

#include "platform/Expected.h"

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>

// A client of the desktop's notification service (org.freedesktop.Notifications) on the session bus. Every call is
// asynchronous and answers on the thread that owns the client. Signals are accepted only from the service itself: the
// bus lets anyone emit a signal with the same name, so the client listens to the service's unique name alone.
class DesktopNotifications : public QObject
{
    Q_OBJECT

public:
    static constexpr char service[] = "org.freedesktop.Notifications";
    static constexpr char path[] = "/org/freedesktop/Notifications";
    static constexpr char interface[] = "org.freedesktop.Notifications";

    struct Notification
    {
        QString appName;
        quint32 replacesId = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions; // pairs of action key and label
        QVariantMap hints;
        qint32 expireTimeout = -1;
    };

    explicit DesktopNotifications(const QDBusConnection &connection = QDBusConnection::sessionBus(),
                                  QObject *parent = nullptr);

    // The service's capabilities ("actions", "body", …), or the bus's error text when no service answers.
    void capabilities(std::function<void(const Expected<QStringList> &capabilities)> done);
    // The id the service gave the notification, or the error text.
    void notify(const Notification &notification, std::function<void(const Expected<quint32> &id)> done);
    void close(quint32 id);

Q_SIGNALS:
    void actionInvoked(quint32 id, const QString &actionKey);
    void notificationClosed(quint32 id, quint32 reason);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    QDBusConnection m_connection;
};
