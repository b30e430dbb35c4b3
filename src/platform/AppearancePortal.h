#pragma once

#include "platform/DesktopAppearance.h"
#include "platform/DeviceWork.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QHash>
#include <QObject>
#include <QVariant>

class QDBusServiceWatcher;

// Reads the desktop's appearance (light or dark, accent colour, contrast, reduced motion) from the XDG desktop
// portal's Settings interface on the session bus, and follows its changes. Every call is asynchronous and answers on
// the thread that owns the reader. Without a portal the appearance keeps its defaults; a portal that appears later
// is read then. Changes are accepted only from the portal itself: anyone on the bus may emit a signal of the same
// name, so the reader listens to the service's owner alone.
class AppearancePortal : public QObject
{
    Q_OBJECT

public:
    static constexpr char service[] = "org.freedesktop.portal.Desktop";
    static constexpr char path[] = "/org/freedesktop/portal/desktop";
    static constexpr char interface[] = "org.freedesktop.portal.Settings";

    // The namespaces read. The portal's own keys come first; GNOME's settings, which the GNOME portal passes through,
    // stand in for keys that older portals do not have yet.
    static constexpr char appearanceNamespace[] = "org.freedesktop.appearance";
    static constexpr char gnomeInterfaceNamespace[] = "org.gnome.desktop.interface";
    static constexpr char gnomeA11yNamespace[] = "org.gnome.desktop.a11y.interface";

    explicit AppearancePortal(const QDBusConnection &connection = QDBusConnection::sessionBus(),
                              QObject *parent = nullptr);

    // Asks the portal for every setting that matters; `readFinished` follows, with or without an answer.
    void read();

    const DesktopAppearance &appearance() const { return m_appearance; }
    // The first read has been answered (or has failed).
    bool hasRead() const { return m_hasRead; }
    // Why the last read failed; empty after a successful one.
    QString lastError() const { return m_lastError; }

    // One setting, keyed by namespace and key, as a plain value: an unsigned integer, a Boolean, or a list of doubles
    // for a colour. Values of other types are kept as they came.
    using Settings = QHash<QString, QVariant>;
    static QString settingKey(const QString &nameSpace, const QString &key);
    static DesktopAppearance appearanceFrom(const Settings &settings);

Q_SIGNALS:
    void appearanceChanged();
    void readFinished();

private Q_SLOTS:
    void onSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

private:
    void setSettings(Settings settings);

    QDBusConnection m_connection;
    QDBusServiceWatcher *m_watcher = nullptr;
    Settings m_settings;
    DesktopAppearance m_appearance;
    bool m_hasRead = false;
    QString m_lastError;
    WorkGeneration m_readGeneration;
};
