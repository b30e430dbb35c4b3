/*
 * Plays the desktop's file manager on D-Bus for tests: registerOn puts it on a connection, and
 * each method call that then comes in is appended to calls in order of arrival, for the test to
 * read back.
 */
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

// The desktop's file manager as Orvel speaks to it: records every ShowItems and ShowFolders call, or refuses them.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    struct Call
    {
        QString method;
        QStringList uris;
        QString startupId;
    };
    QList<Call> calls;

    bool registerOn(QDBusConnection connection)
    {
        // The object goes up before the name is claimed, so a client that sees the name can
        // already reach the object.
        return connection.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), this,
                                         QDBusConnection::ExportAllSlots)
               && connection.registerService(QStringLiteral("org.freedesktop.FileManager1"));
    }

public Q_SLOTS:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        calls.append({QStringLiteral("ShowItems"), uris, startupId});
    }
    void ShowFolders(const QStringList &uris, const QString &startupId)
    {
        calls.append({QStringLiteral("ShowFolders"), uris, startupId});
    }
};
