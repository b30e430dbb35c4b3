/*
 * Plays the notification service on a real D-Bus connection, so calls and signals take the same
 * route as with a desktop. Client calls reach the public slots, which record them, and the test
 * sends user answers back with emitAction(). registerOn() has to come first, because it stores the
 * connection that the signals leave by.
 */
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QVariantMap>

// The desktop's notification service, as far as Orvel uses it; records what it is asked.
class FakeNotificationService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Posted
    {
        uint id;
        QString appName;
        uint replacesId;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };

    QStringList capabilityList{QStringLiteral("actions"), QStringLiteral("body")};
    bool refuseNotify = false;
    QList<Posted> posted;
    QList<uint> closed;

    bool registerOn(QDBusConnection connection)
    {
        m_connection = std::make_unique<QDBusConnection>(connection);
        // The object is exported before the service name is claimed, so a client that sees the
        // name can already call it. The slot names become the D-Bus method names, hence their
        // capital letters.
        return connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                         QDBusConnection::ExportAllSlots)
               && connection.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }

    void emitAction(uint id, const QString &key)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"),
                                                         QStringLiteral("ActionInvoked"));
        signal << id << key;
        m_connection->send(signal);
    }

public Q_SLOTS:
    QStringList GetCapabilities() { return capabilityList; }

    uint Notify(const QString &appName, uint replacesId, const QString &, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int)
    {
        if (refuseNotify) {
            // Once an error reply is sent, QtDBus does not send the return value, so the 0 never
            // reaches the caller.
            sendErrorReply(QDBusError::Failed, QStringLiteral("Too many notifications"));
            return 0;
        }
        // A replacement keeps its id and leaves the counter alone. New notifications get 41, then
        // 42; replacing 41 gives 41 again.
        const uint id = replacesId ? replacesId : ++m_lastId;
        posted.append({id, appName, replacesId, summary, body, actions, hints});
        return id;
    }

    void CloseNotification(uint id) { closed.append(id); }

private:
    std::unique_ptr<QDBusConnection> m_connection;
    uint m_lastId = 40;
};
