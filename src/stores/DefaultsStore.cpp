#include "stores/DefaultsStore.h"

#include "platform/Log.h"

#include <QDataStream>
#include <QIODevice>
#include <QStandardPaths>

namespace {

constexpr char magic[] = "OrvelDefaults 1\n";

bool readTyped(QIODevice &device, QSettings::SettingsMap &map)
{
    const QByteArray header = device.read(qint64(sizeof magic - 1));
    if (header.isEmpty() && device.atEnd())
        return true; // an empty file holds no keys
    if (header != QByteArray(magic))
        return false;
    QDataStream stream(&device);
    stream.setVersion(QDataStream::Qt_6_4);
    QSettings::SettingsMap read;
    stream >> read;
    if (stream.status() != QDataStream::Ok)
        return false;
    map = read;
    return true;
}

bool writeTyped(QIODevice &device, const QSettings::SettingsMap &map)
{
    if (device.write(magic, qint64(sizeof magic - 1)) != qint64(sizeof magic - 1))
        return false;
    QDataStream stream(&device);
    stream.setVersion(QDataStream::Qt_6_4);
    stream << map;
    return stream.status() == QDataStream::Ok;
}

// Integers are kept as 64-bit values whatever C++ type they were assigned from, so that a reader never sees an int
// where it expects a qint64 after a restart.
QVariant canonical(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::UShort:
        return QVariant(value.toLongLong());
    default:
        return value;
    }
}

} // namespace

QSettings::Format DefaultsStore::typedFormat()
{
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("conf"), readTyped, writeTyped);
    return format;
}

DefaultsStore::DefaultsStore(const QString &filePath)
    : m_settings(filePath, typedFormat())
{
}

QString DefaultsStore::filePathFor(const QString &product)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + product + u'/' + product
        + QStringLiteral(".conf");
}

QString DefaultsStore::standardFilePath()
{
    return filePathFor(QStringLiteral("Orvel"));
}

QVariant DefaultsStore::object(const QString &key) const
{
    return m_settings.value(key);
}

void DefaultsStore::setObject(const QString &key, const QVariant &value)
{
    if (!value.isValid()) {
        remove(key);
        return;
    }
    m_settings.setValue(key, canonical(value));
    write();
}

void DefaultsStore::remove(const QString &key)
{
    m_settings.remove(key);
    write();
}

QStringList DefaultsStore::keys() const
{
    return m_settings.allKeys();
}

void DefaultsStore::write()
{
    m_settings.sync();
    if (m_settings.status() == QSettings::AccessError)
        qCWarning(Log::app) << "Couldn't write the settings file" << m_settings.fileName();
}
