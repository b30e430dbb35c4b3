#pragma once

#include "support/SpawnedProgram.h"
#include "support/HangLimit.h"

#include <QDBusConnection>
#include <QString>
#include <QStringList>

// A session bus of the test's own: a dbus-daemon started for the test and stopped with it, so that nothing on the
// user's desktop answers or overhears.
class PrivateSessionBus
{
public:
    PrivateSessionBus()
        : m_daemon(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")})
    {
        if (m_daemon.isRunning())
            m_address = m_daemon.readLine(QDeadlineTimer(HangLimit::msecs)).trimmed();
    }
    ~PrivateSessionBus()
    {
        for (const QString &name : std::as_const(m_names))
            QDBusConnection::disconnectFromBus(name);
    }
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    QString address() const { return m_address; }

    // A new connection to this bus, under a name unique to the process.
    QDBusConnection connect(const QString &name)
    {
        m_names.append(name);
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    SpawnedProgram m_daemon; // killed when the bus goes
    QString m_address;
    QStringList m_names;
};
