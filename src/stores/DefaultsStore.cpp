/*
 * Answers reads from a map in memory and writes changes to one file in the background. A change
 * updates m_values, encodes the whole map on the calling thread and submits the bytes to m_writer,
 * which runs save. Because save gets finished bytes, it never touches the map; m_lastError, which
 * it sets and lastError reads, is guarded by m_errorMutex.
 */
#include "stores/DefaultsStore.h"

#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "stores/StoreFile.h"

#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

constexpr char magic[] = "OrvelDefaults 1\n";
// The terminating zero is left out: sizeof gives 17, and 16 bytes go to the file.
constexpr qsizetype magicSize = qsizetype(sizeof magic - 1);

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

QByteArray DefaultsStore::encode(const QMap<QString, QVariant> &values)
{
    QByteArray bytes(magic, magicSize);
    // Append makes the stream write after the magic; WriteOnly alone would start at the first byte
    // and lose it.
    QDataStream stream(&bytes, QIODevice::WriteOnly | QIODevice::Append);
    // decode must set the same stream version, or the values may not read back.
    stream.setVersion(QDataStream::Qt_6_4);
    stream << values;
    return bytes;
}

std::optional<QMap<QString, QVariant>> DefaultsStore::decode(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QMap<QString, QVariant>(); // an empty file holds no keys
    if (!bytes.startsWith(QByteArrayView(magic, magicSize)))
        return std::nullopt;
    QDataStream stream(bytes.sliced(magicSize));
    stream.setVersion(QDataStream::Qt_6_4);
    QMap<QString, QVariant> values;
    stream >> values;
    // A truncated stream can fail after some keys were read, so the status decides and a partial
    // map is not returned.
    if (stream.status() != QDataStream::Ok)
        return std::nullopt;
    return values;
}

DefaultsStore::DefaultsStore(const QString &filePath) : m_path(filePath)
{
    QFile file(m_path);
    // exists follows links, so a link whose target is missing looks like no file. isSymLink lets
    // it go on, fail to open and be marked for setting aside.
    if (!file.exists() && !QFileInfo(m_path).isSymLink())
        return;
    std::optional<QMap<QString, QVariant>> values;
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        // readAll returns what it got even after an error, so short data has to be caught here.
        if (file.error() == QFileDevice::NoError)
            values = decode(bytes);
    }
    if (!values) {
        m_readable = false;
        m_setAsideFirst = true;
        return;
    }
    m_values = std::move(*values);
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
    // An absent key gives an invalid QVariant, which contains relies on.
    return m_values.value(key);
}

void DefaultsStore::setObject(const QString &key, const QVariant &value)
{
    if (!value.isValid()) {
        remove(key);
        return;
    }
    m_values.insert(key, canonical(value));
    write();
}

void DefaultsStore::remove(const QString &key)
{
    m_values.remove(key);
    write();
}

QStringList DefaultsStore::keys() const
{
    return m_values.keys();
}

QString DefaultsStore::lastError() const
{
    const std::lock_guard lock(m_errorMutex);
    return m_lastError;
}

void DefaultsStore::flush()
{
    (void)m_writer.waitUntilDone();
}

bool DefaultsStore::waitForWrites(QDeadlineTimer deadline)
{
    return m_writer.waitUntilDone(deadline);
}

void DefaultsStore::write()
{
    // The lambda carries its own bytes, so later changes to the map don't alter a write already
    // submitted.
    m_writer.submit([this, bytes = encode(m_values)] { save(bytes); });
}

void DefaultsStore::save(const QByteArray &bytes)
{
    const auto finished = [this](const QString &reason) {
        if (!reason.isEmpty())
            qCWarning(Log::app) << "Couldn't write the settings file" << m_path << reason;
        const std::lock_guard lock(m_errorMutex);
        m_lastError = reason;
    };
    if (const Expected<void> folder = StoreFile::makeFolder(QFileInfo(m_path).absolutePath()); !folder)
        return finished(folder.error());
    // The user's settings in a file this store could not read are kept, never overwritten.
    if (m_setAsideFirst) {
        const Expected<QString> aside = AtomicFile::setAside(m_path, u"unreadable", QDateTime::currentDateTimeUtc());
        // If something is still at the path after a failed move, this save ends and the flag stays
        // set, so the next save tries again. If nothing is there any more, there is nothing to
        // keep and the write goes on.
        if (!aside && (QFileInfo::exists(m_path) || QFileInfo(m_path).isSymLink()))
            return finished(aside.error());
        m_setAsideFirst = false;
    }
    if (const Expected<void> saved = AtomicFile::write(m_path, bytes); !saved)
        return finished(saved.error());
    finished(QString());
}
