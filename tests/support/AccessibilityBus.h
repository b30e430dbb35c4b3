#pragma once

// Included by the system tests and the benchmarks alone: a screen reader's side of the desktop's accessibility bus.
#include "support/HangLimit.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The announcements (AT-SPI's Object:Announcement) that came over the accessibility bus, in order, as a screen reader
// hears them: the object that made each, how politely it asked (AtspiLive: 1 polite, 2 assertive) and what it said.
class AnnouncementsHeard : public QObject
{
    Q_OBJECT

public:
    struct Announcement
    {
        QString path;
        int politeness = 0;
        QString text;
    };

    QList<Announcement> all;

public Q_SLOTS:
    void heard(const QDBusMessage &message)
    {
        const QList<QVariant> arguments = message.arguments();
        if (arguments.size() < 4)
            return;
        all.append({message.path(), arguments.at(1).toInt(), arguments.at(3).value<QDBusVariant>().variant().toString()});
    }
};

// A session bus of the test's own with at-spi2-core's accessibility bus on it (its launcher, bus and registry, started
// on the first question as a desktop session starts them), and a screen reader's connection to that bus that reads
// the accessible objects of the applications on it, as Orca does. Everything it started ends with it: the launcher
// leaves once its session bus has gone, and takes its bus and the registry with it. address() is empty when either
// bus did not start. The buses start in `environment`: the launcher finds the X server it serves there.
class AccessibilityBus
{
public:
    // One accessible object as the screen reader reads it.
    struct Node
    {
        QString service;
        QString path;
        QString name;
        QString description;
        QString role;
        QString parentName;
    };

    explicit AccessibilityBus(const QString &runtimeFolder,
                              const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
    {
        m_daemon.setProcessEnvironment(environment);
        m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                        QStringLiteral("--address=unix:path=") + runtimeFolder + QStringLiteral("/bus")});
        QByteArray out;
        (void)waitUntil(
            [&] {
                out += m_daemon.readAllStandardOutput();
                return out.contains('\n') || m_daemon.state() == QProcess::NotRunning;
            },
            HangLimit::msecs);
        if (!out.contains('\n'))
            return;
        const QString session = QString::fromUtf8(out.trimmed());
        const QDBusMessage ask =
            QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                           QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
        const QDBusMessage accessibility =
            QDBusConnection::connectToBus(session, m_sessionName).call(ask, QDBus::Block, HangLimit::msecs);
        if (accessibility.type() != QDBusMessage::ReplyMessage || accessibility.arguments().isEmpty())
            return;
        m_reader = QDBusConnection::connectToBus(accessibility.arguments().constFirst().toString(), m_readerName);
        if (!m_reader.isConnected())
            return;
        // A screen reader listens to what every application says, as Orca does.
        for (const char *events : {"object:", "window:", "focus:"}) {
            QDBusMessage listen = QDBusMessage::createMethodCall(
                QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
                QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
            listen << QString::fromLatin1(events) << QStringList() << QString();
            if (m_reader.call(listen, QDBus::Block, HangLimit::msecs).type() != QDBusMessage::ReplyMessage)
                return;
        }
        if (!m_reader.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                              QStringLiteral("Announcement"), &m_announcements, SLOT(heard(QDBusMessage))))
            return;
        m_address = session;
    }
    ~AccessibilityBus()
    {
        QDBusConnection::disconnectFromBus(m_readerName);
        QDBusConnection::disconnectFromBus(m_sessionName);
        m_daemon.terminate();
        m_daemon.waitForFinished(HangLimit::msecs);
    }
    AccessibilityBus(const AccessibilityBus &) = delete;
    AccessibilityBus &operator=(const AccessibilityBus &) = delete;

    // The session bus's address, for the application to find the accessibility bus through.
    QString address() const { return m_address; }

    // Every announcement heard so far; they arrive as the test's event loop runs.
    const QList<AnnouncementsHeard::Announcement> &announcements() const { return m_announcements.all; }

    // Every accessible object of every application on the bus, depth first from the registry's root: each object's
    // children down to the last.
    QList<Node> tree() const
    {
        QList<Node> read;
        QList<Node> pending{{QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root"),
                             {}, {}, {}, {}}};
        while (!pending.isEmpty() && read.size() < 20000) {
            Node node = pending.takeLast();
            node.name = property(node, "Name");
            node.description = property(node, "Description");
            node.role = call(node, "GetRoleName").value_or(QString());
            read.append(node);
            QDBusMessage ask = QDBusMessage::createMethodCall(node.service, node.path,
                                                              QStringLiteral("org.a11y.atspi.Accessible"),
                                                              QStringLiteral("GetChildren"));
            const QDBusMessage answer = m_reader.call(ask, QDBus::Block, HangLimit::msecs);
            if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
                continue;
            const QDBusArgument children = answer.arguments().constFirst().value<QDBusArgument>();
            QList<Node> found;
            children.beginArray();
            while (!children.atEnd()) {
                Node child;
                QDBusObjectPath path;
                children.beginStructure();
                children >> child.service >> path;
                children.endStructure();
                child.path = path.path();
                child.parentName = node.name;
                found.prepend(child);
            }
            children.endArray();
            pending.append(found);
        }
        return read;
    }

    // The first object of tree() that `matches`, once one does; none within the hang limit.
    std::optional<Node> waitFor(const std::function<bool(const Node &)> &matches) const
    {
        std::optional<Node> found;
        (void)waitUntil([&] {
            for (const Node &node : tree())
                if (matches(node)) {
                    found = node;
                    return true;
                }
            return false;
        });
        return found;
    }

private:
    std::optional<QString> call(const Node &node, const char *method) const
    {
        const QDBusMessage ask = QDBusMessage::createMethodCall(
            node.service, node.path, QStringLiteral("org.a11y.atspi.Accessible"), QString::fromLatin1(method));
        const QDBusMessage answer = m_reader.call(ask, QDBus::Block, HangLimit::msecs);
        if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
            return std::nullopt;
        return answer.arguments().constFirst().toString();
    }
    QString property(const Node &node, const char *name) const
    {
        QDBusMessage ask = QDBusMessage::createMethodCall(node.service, node.path,
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        ask << QStringLiteral("org.a11y.atspi.Accessible") << QString::fromLatin1(name);
        const QDBusMessage answer = m_reader.call(ask, QDBus::Block, HangLimit::msecs);
        if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
            return {};
        return answer.arguments().constFirst().value<QDBusVariant>().variant().toString();
    }

    const QString m_sessionName = QStringLiteral("test-session");
    const QString m_readerName = QStringLiteral("test-screen-reader");
    QProcess m_daemon;
    QDBusConnection m_reader{QString()};
    AnnouncementsHeard m_announcements;
    QString m_address;
};
