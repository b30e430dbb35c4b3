/*
 * Stands in for the desktop portal on a test's private bus. A test fills the public maps,
 * registers the object on a connection, and can then push changes. Each change updates the map
 * before its signal goes out, so a later ReadAll gives the same value that the signal announced.
 * Replies and signals use the connection kept by registerOn, so that has to be called before
 * change or changeColor.
 */
#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QMap>
#include <QObject>
#include <QStringList>

#include <memory>

// The desktop portal's Settings interface, as far as Orvel reads it: settings by namespace and key, answered by
// ReadAll, and SettingChanged signals on request. Records the namespaces it was asked for.
class FakeAppearancePortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // Values as the portal sends them: plain QVariants (uint, bool) or a colour.
    struct Color
    {
        double red, green, blue;
    };

    // Colours are kept apart from the plain values because they have to be packed as a D-Bus
    // structure when sent. A namespace may appear in both maps, and ReadAll then merges them.
    QMap<QString, QMap<QString, QVariant>> settings;
    QMap<QString, QMap<QString, Color>> colors;
    QList<QStringList> askedFor;
    // When set, ReadAll still records what it was asked, but answers with an access error instead
    // of the settings.
    bool refuse = false;

    // The object is registered before the service name. A client that reads as soon as the name
    // appears then finds the object already there. If the object can't be registered, the name is
    // not requested.
    bool registerOn(QDBusConnection connection)
    {
        m_connection = std::make_unique<QDBusConnection>(connection);
        return connection.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                                         QDBusConnection::ExportAllSlots)
               && connection.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }

    // Packs the colour as one structure of three doubles, the form in which the portal sends an
    // accent.
    static QDBusVariant colorVariant(const Color &color)
    {
        QDBusArgument structure;
        structure.beginStructure();
        structure << color.red << color.green << color.blue;
        structure.endStructure();
        return QDBusVariant(QVariant::fromValue(structure));
    }

    // Only builds the message. It is static so that a test can also send it from a connection that
    // isn't the portal's.
    static QDBusMessage changeSignal(const QString &nameSpace, const QString &key, const QDBusVariant &value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        // The value stays wrapped as a D-Bus variant, so the signal always carries two strings and
        // a variant, whatever type is inside.
        signal << nameSpace << key << QVariant::fromValue(value);
        return signal;
    }

    void change(const QString &nameSpace, const QString &key, const QVariant &value)
    {
        settings[nameSpace][key] = value;
        m_connection->send(changeSignal(nameSpace, key, QDBusVariant(value)));
    }

    void changeColor(const QString &nameSpace, const QString &key, const Color &color)
    {
        colors[nameSpace][key] = color;
        m_connection->send(changeSignal(nameSpace, key, colorVariant(color)));
    }

public Q_SLOTS:
    // The slot's name is the D-Bus method name that clients call, as all public slots are
    // exported.
    void ReadAll(const QStringList &namespaces)
    {
        askedFor.append(namespaces);
        // Turns off the automatic reply of QtDBus. Each way out of this method therefore has to
        // send its own, or the caller would wait until its call timed out.
        setDelayedReply(true);
        if (refuse) {
            m_connection->send(message().createErrorReply(QDBusError::AccessDenied, QStringLiteral("Not allowed")));
            return;
        }
        QDBusArgument all;
        // The answer is a map from namespace to a second map, from key to variant. Each entry has
        // to be closed before the next is begun.
        all.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QVariantMap>());
        for (const QString &nameSpace : namespaces) {
            // A namespace that was asked for but never filled in is left out of the answer, not
            // sent as an empty map.
            if (!settings.contains(nameSpace) && !colors.contains(nameSpace))
                continue;
            all.beginMapEntry();
            all << nameSpace;
            all.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QDBusVariant>());
            // For a namespace with colours only, the lookup adds an empty map of settings, so this
            // loop does nothing and the next one supplies the entries.
            for (auto it = settings[nameSpace].cbegin(); it != settings[nameSpace].cend(); ++it) {
                all.beginMapEntry();
                all << it.key() << QDBusVariant(it.value());
                all.endMapEntry();
            }
            for (auto it = colors[nameSpace].cbegin(); it != colors[nameSpace].cend(); ++it) {
                all.beginMapEntry();
                all << it.key() << colorVariant(it.value());
                all.endMapEntry();
            }
            all.endMap();
            all.endMapEntry();
        }
        all.endMap();
        QDBusMessage reply = message().createReply();
        reply << QVariant::fromValue(all);
        m_connection->send(reply);
    }

private:
    // Empty until registerOn runs. A pointer is used because QDBusConnection can't be
    // default-constructed.
    std::unique_ptr<QDBusConnection> m_connection;
};
