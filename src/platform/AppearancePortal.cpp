/*
 * Keeps a DesktopAppearance in step with the settings the desktop portal publishes over D-Bus. Two
 * paths feed it: read() fetches three namespaces at once and replaces the whole map of raw values,
 * while onSettingChanged() replaces a single entry. Both end in setSettings(), which derives the
 * appearance afresh from the map and emits appearanceChanged() only when the result differs. The
 * constructor subscribes but sends no request itself; a read starts when read() is called or the
 * service registers.
 */
#include "platform/AppearancePortal.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QStringList>

namespace {

QString latin(const char *text)
{
    return QString::fromLatin1(text);
}

// A D-Bus value as a plain one: structures of doubles (the accent colour) become a list of doubles.
QVariant plainValue(const QVariant &value)
{
    // A variant can hold another variant, so this unwraps until it reaches something else.
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        return plainValue(value.value<QDBusVariant>().variant());
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return value;
    const QDBusArgument argument = value.value<QDBusArgument>();
    // An array or a map becomes an invalid QVariant, which appearanceFrom() treats like an absent
    // setting.
    if (argument.currentType() != QDBusArgument::StructureType)
        return QVariant();
    QVariantList doubles;
    argument.beginStructure();
    while (!argument.atEnd()) {
        // One member of another type rejects the whole structure: (ddd) gives three doubles, (dds)
        // an invalid value.
        if (argument.currentSignature() != QLatin1String("d"))
            return QVariant();
        double channel = 0;
        argument >> channel;
        doubles.append(channel);
    }
    argument.endStructure();
    return doubles;
}

// The answer of ReadAll: a{sa{sv}}.
AppearancePortal::Settings settingsFrom(const QDBusArgument &argument)
{
    AppearancePortal::Settings settings;
    argument.beginMap();
    while (!argument.atEnd()) {
        QString nameSpace;
        argument.beginMapEntry();
        argument >> nameSpace;
        argument.beginMap();
        while (!argument.atEnd()) {
            QString key;
            QDBusVariant value;
            argument.beginMapEntry();
            argument >> key >> value;
            argument.endMapEntry();
            // Two levels become one flat map, so a later change signal can replace one entry by
            // the same combined key.
            settings.insert(AppearancePortal::settingKey(nameSpace, key), plainValue(value.variant()));
        }
        argument.endMap();
        argument.endMapEntry();
    }
    argument.endMap();
    return settings;
}

std::optional<quint32> unsignedValue(const QVariant &value)
{
    // The exact type matters: toUInt() would turn an absent value into 0, which would pass for a
    // real setting and keep the fallback from being tried.
    if (value.metaType() == QMetaType::fromType<uint>())
        return value.toUInt();
    return std::nullopt;
}

std::optional<bool> boolValue(const QVariant &value)
{
    // Absent must stay distinct from false: through toBool(), a missing enable-animations would
    // come out as reduced motion.
    if (value.metaType() == QMetaType::fromType<bool>())
        return value.toBool();
    return std::nullopt;
}

} // namespace

AppearancePortal::AppearancePortal(const QDBusConnection &connection, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
{
    // Naming the service makes QtDBus deliver only signals whose sender is the service's current owner.
    // QtDBus finds the slot's argument types by name, which works only for types already registered.
    qRegisterMetaType<QDBusVariant>();
    m_connection.connect(latin(service), latin(path), latin(interface), QStringLiteral("SettingChanged"), this,
                         SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    // A portal started after Orvel (they are often started on demand) is read when it arrives.
    m_watcher = new QDBusServiceWatcher(latin(service), m_connection, QDBusServiceWatcher::WatchForRegistration, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, &AppearancePortal::read);
}

QString AppearancePortal::settingKey(const QString &nameSpace, const QString &key)
{
    return nameSpace + QLatin1Char(' ') + key;
}

DesktopAppearance AppearancePortal::appearanceFrom(const Settings &settings)
{
    const auto value = [&](const char *nameSpace, const char *key) {
        return settings.value(settingKey(latin(nameSpace), latin(key)));
    };
    DesktopAppearance appearance;
    if (const std::optional<quint32> scheme = unsignedValue(value(appearanceNamespace, "color-scheme")))
        appearance.colorScheme = DesktopAppearanceValues::colorScheme(*scheme);

    const QVariantList accent = value(appearanceNamespace, "accent-color").toList();
    // An absent or malformed accent gives an empty list here, and the default accent stays.
    if (accent.size() == 3)
        appearance.accent = DesktopAppearanceValues::accent(accent[0].toDouble(), accent[1].toDouble(),
                                                            accent[2].toDouble());

    // The portal's own value wins even when it is 0: with contrast 0 and high-contrast true,
    // highContrast is false. The GNOME key counts only when contrast is absent or not a uint.
    if (const std::optional<quint32> contrast = unsignedValue(value(appearanceNamespace, "contrast")))
        appearance.highContrast = *contrast == 1;
    else if (const std::optional<bool> high = boolValue(value(gnomeA11yNamespace, "high-contrast")))
        appearance.highContrast = *high;

    // Same precedence, but the fallback has the opposite sense: enable-animations false gives
    // reducedMotion true.
    if (const std::optional<quint32> reduced = unsignedValue(value(appearanceNamespace, "reduced-motion")))
        appearance.reducedMotion = *reduced == 1;
    else if (const std::optional<bool> animations = boolValue(value(gnomeInterfaceNamespace, "enable-animations")))
        appearance.reducedMotion = !*animations;
    // No desktop publishes reduced transparency: it keeps its default.
    return appearance;
}

void AppearancePortal::read()
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(latin(service), latin(path), latin(interface), QStringLiteral("ReadAll"));
    call << QStringList{latin(appearanceNamespace), latin(gnomeInterfaceNamespace), latin(gnomeA11yNamespace)};
    // Only the newest read counts: an older answer that arrives late would undo a change seen since.
    const quint64 generation = m_readGeneration.next();
    // The answer arrives through the event loop, so a slow portal does not block the caller. As a
    // child of this object, a watcher still pending is destroyed with it.
    auto *watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        // Of two overlapping reads, the older one ends here without touching the state or emitting
        // readFinished().
        if (!m_readGeneration.isCurrent(generation))
            return;
        const QDBusMessage reply = watcher->reply();
        // Set for an error answer too: it records that a read has ended, not that settings
        // arrived. After a failure the earlier settings and appearance stay.
        m_hasRead = true;
        if (reply.type() == QDBusMessage::ErrorMessage) {
            m_lastError = reply.errorMessage();
        } else if (reply.arguments().size() != 1
                   || reply.arguments().constFirst().metaType() != QMetaType::fromType<QDBusArgument>()) {
            m_lastError = QStringLiteral("The desktop portal answered with settings of an unexpected type");
        } else {
            m_lastError.clear();
            setSettings(settingsFrom(reply.arguments().constFirst().value<QDBusArgument>()));
        }
        // Emitted after the state is updated, on failure as well, so a receiver can look at the
        // error and the appearance together.
        Q_EMIT readFinished();
    });
}

void AppearancePortal::onSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value)
{
    if (nameSpace != latin(appearanceNamespace) && nameSpace != latin(gnomeInterfaceNamespace)
        && nameSpace != latin(gnomeA11yNamespace))
        return;
    // The other entries keep their values, since the appearance is derived from the whole map: a
    // changed GNOME key may alter nothing while the portal's own key is present.
    Settings settings = m_settings;
    settings.insert(settingKey(nameSpace, key), plainValue(value.variant()));
    setSettings(std::move(settings));
}

void AppearancePortal::setSettings(Settings settings)
{
    m_settings = std::move(settings);
    const DesktopAppearance appearance = appearanceFrom(m_settings);
    // The raw values are already stored at this point, so a change without visible effect now can
    // still serve as a fallback later.
    if (appearance == m_appearance)
        return;
    m_appearance = appearance;
    Q_EMIT appearanceChanged();
}
