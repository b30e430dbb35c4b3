#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

// The one part of UDisks2 the client's availability check reads: the manager object and its version.
class FakeUDisksManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UDisks2.Manager")
    Q_PROPERTY(QString Version READ version)

public:
    QString version() const { return QStringLiteral("2.9.4"); }

    bool registerOn(QDBusConnection connection)
    {
        return connection.registerObject(QStringLiteral("/org/freedesktop/UDisks2/Manager"), this,
                                         QDBusConnection::ExportAllProperties)
               && connection.registerService(QStringLiteral("org.freedesktop.UDisks2"));
    }
};
