/*
 * Plays the UDisks2 service on a test's own bus. serveOn() registers the object for the whole
 * UDisks2 path tree and moves it to its own thread, where handleMessage() picks a reply by object
 * path and method name. The setters, called from the test, change the state those replies are made
 * from, and one mutex guards it all. Unmount, Format and Mount change that state too, so later
 * property reads show what they did.
 */
#include "FakeUDisks.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMutexLocker>

#include <algorithm>

#include <sys/sysmacros.h>

namespace {

const QString root = QStringLiteral("/org/freedesktop/UDisks2");
const QString managerObject = QStringLiteral("/org/freedesktop/UDisks2/Manager");
const QString filesystemInterface = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString blockInterface = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString blockPrefix = QStringLiteral("/org/freedesktop/UDisks2/block_devices/");

// UDisks2 sends paths as byte arrays that end in a zero byte, so /media/u/CARD, 13 characters,
// goes out as 14 bytes. The QDBusVariant wrapping is what a property Get must return.
QDBusVariant byteStrings(const QStringList &paths)
{
    QList<QByteArray> strings;
    for (const QString &path : paths) {
        QByteArray bytes = path.toUtf8();
        bytes.append('\0'); // as UDisks2 hands paths over
        strings << bytes;
    }
    return QDBusVariant(QVariant::fromValue(strings));
}

} // namespace

FakeUDisks::FakeUDisks()
{
    // QtDBus can only send a list of byte arrays once the type is registered, and the MountPoints
    // reply is one.
    qDBusRegisterMetaType<QList<QByteArray>>();
}

FakeUDisks::~FakeUDisks()
{
    // An empty name means serveOn() was never called, so there is no connection to drop.
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
    m_thread.quit();
    // A QThread must not be destroyed while it still runs, so the destructor waits for the event
    // loop to end.
    m_thread.wait();
}

// The service name is requested only after the object is registered, so a client that sees the
// name finds the object behind it.
bool FakeUDisks::serveOn(const QString &address)
{
    // Qt keeps connections by name and hands out the existing one for a name in use, so only one
    // instance should serve at a time in a process.
    m_connectionName = QStringLiteral("orvel-fake-udisks");
    QDBusConnection bus = QDBusConnection::connectToBus(address, m_connectionName);
    // Registered from the thread it was made on, which the registration's own helpers belong to; moved with them.
    const bool served = bus.registerVirtualObject(root, this, QDBusConnection::SubPath)
                        && bus.registerService(QStringLiteral("org.freedesktop.UDisks2"));
    // The thread starts even when registration failed; the caller learns of that from the result
    // alone.
    moveToThread(&m_thread);
    m_thread.start();
    return served;
}

// Puts back the values the members start with in the class, so a new member needs its line here
// too. The connection and the thread go on as they are.
void FakeUDisks::reset()
{
    const QMutexLocker lock(&m_mutex);
    m_busyAnswers = 0;
    m_freeFirst = 0;
    m_errorName.clear();
    m_errorText.clear();
    m_mountErrorName.clear();
    m_mountErrorText.clear();
    m_whileUnmounting = nullptr;
    m_unmounts = 0;
    m_mountPoints = {QStringLiteral("/media/u/CARD")};
    m_label = QStringLiteral("CARD");
    m_uuid = QString::fromLatin1(cardUuid);
    m_device = QString::fromLatin1(cardDevice);
    m_others.clear();
    m_blocksListed = true;
    m_calls.clear();
}

// With count 2 and freeFirst 1, the first unmount succeeds, the second and third answer busy, and
// the fourth gets the error set by setUnmountError() or, without one, succeeds.
void FakeUDisks::setBusyAnswers(int count, int freeFirst)
{
    const QMutexLocker lock(&m_mutex);
    m_busyAnswers = count;
    m_freeFirst = freeFirst;
}

void FakeUDisks::setMountPoints(const QStringList &mountPoints)
{
    const QMutexLocker lock(&m_mutex);
    m_mountPoints = mountPoints;
}

void FakeUDisks::setUuid(const QString &uuid)
{
    const QMutexLocker lock(&m_mutex);
    m_uuid = uuid;
}

// handleMessage() splits the text at the colon and packs both halves with makedev: "8:17" becomes
// 8 * 256 + 17 = 2065.
void FakeUDisks::setDevice(const QString &device)
{
    const QMutexLocker lock(&m_mutex);
    m_device = device;
}

// With `listed` false only GetBlockDevices fails; each block still answers a Get on its own path.
void FakeUDisks::setOtherBlocks(const QList<OtherBlock> &others, bool listed)
{
    const QMutexLocker lock(&m_mutex);
    m_others = others;
    m_blocksListed = listed;
}

void FakeUDisks::setUnmountError(const QString &name, const QString &text)
{
    const QMutexLocker lock(&m_mutex);
    m_errorName = name;
    m_errorText = text;
}

void FakeUDisks::setMountError(const QString &name, const QString &text)
{
    const QMutexLocker lock(&m_mutex);
    m_mountErrorName = name;
    m_mountErrorText = text;
}

// The callback runs while handleMessage() holds the mutex. It may call the setters itself, as the
// mutex is recursive, but it must not wait for another thread that calls them, or both would hang.
void FakeUDisks::setWhileUnmounting(std::function<void(int unmount)> whileUnmounting)
{
    const QMutexLocker lock(&m_mutex);
    m_whileUnmounting = std::move(whileUnmounting);
}

// Leaves exactly one mount point, even for an empty text; for a card that is not mounted, give
// setMountPoints() an empty list.
void FakeUDisks::setMountPoint(const QString &mountPoint)
{
    const QMutexLocker lock(&m_mutex);
    m_mountPoints = {mountPoint};
}

QStringList FakeUDisks::calls() const
{
    const QMutexLocker lock(&m_mutex);
    return m_calls;
}

QString FakeUDisks::introspect(const QString &) const
{
    return {};
}

// The lock is held until the reply is sent, so a setter called meanwhile from the test's thread
// takes effect from the next message on.
bool FakeUDisks::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    const QMutexLocker lock(&m_mutex);
    const QString path = message.path();
    const QString member = message.member();
    const QVariantList arguments = message.arguments();
    // The reply starts as an error and a branch that knows the request replaces it, so an unknown
    // method, block or property gets an answer at once instead of leaving the caller to time out.
    QDBusMessage reply = message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                                  QStringLiteral("Not in this stand-in: ") + member);
    if (path == managerObject && member == QLatin1String("ResolveDevice")) {
        const QString device = qdbus_cast<QVariantMap>(arguments.value(0)).value(QStringLiteral("path")).toString();
        QList<QDBusObjectPath> found;
        // Any other device gives an empty list, which is a valid reply and not an error.
        if (device == QLatin1String("/dev/sdb1"))
            found << QDBusObjectPath(QString::fromLatin1(block));
        reply = message.createReply(QVariant::fromValue(found));
    } else if (path == managerObject && member == QLatin1String("GetBlockDevices")) {
        if (m_blocksListed) {
            QList<QDBusObjectPath> blocks{QDBusObjectPath(QString::fromLatin1(block))};
            for (const OtherBlock &other : std::as_const(m_others))
                blocks << QDBusObjectPath(blockPrefix + other.name);
            reply = message.createReply(QVariant::fromValue(blocks));
        } else {
            // The error a caller sees when a call times out, sent at once so that the test need
            // not wait.
            reply = message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.NoReply"),
                                             QStringLiteral("Did not receive a reply."));
        }
    } else if (path.startsWith(blockPrefix) && member == QLatin1String("Get")) {
        // The card's block or one of the others: its mount points and its file system's UUID.
        const bool card = path == QLatin1String(block);
        const auto other = std::find_if(m_others.cbegin(), m_others.cend(),
                                        [&](const OtherBlock &o) { return blockPrefix + o.name == path; });
        const QString interface = arguments.value(0).toString();
        const QString name = arguments.value(1).toString();
        // The card is served from its own members, any other block from its entry in m_others.
        // DeviceNumber is answered for the card alone.
        if (card || other != m_others.cend()) {
            if (interface == filesystemInterface && name == QLatin1String("MountPoints"))
                reply = message.createReply(
                    QVariant::fromValue(byteStrings(card ? m_mountPoints : other->mountPoints)));
            else if (interface == blockInterface && name == QLatin1String("IdUUID"))
                reply = message.createReply(QVariant::fromValue(QDBusVariant(card ? m_uuid : other->uuid)));
            else if (interface == blockInterface && name == QLatin1String("Device")) {
                QByteArray device = QByteArray("/dev/") + (card ? QByteArray("sdb1") : other->name.toUtf8());
                device.append('\0'); // as UDisks2 hands paths over
                reply = message.createReply(QVariant::fromValue(QDBusVariant(device)));
            }
            else if (interface == blockInterface && name == QLatin1String("DeviceNumber") && card)
                reply = message.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(
                    qulonglong(makedev(m_device.section(u':', 0, 0).toUInt(), m_device.section(u':', 1).toUInt()))))));
        }
    } else if (path == QLatin1String(block) && member == QLatin1String("Unmount")) {
        // Logged before the outcome is known, so tries that end in an error show up in calls()
        // too.
        m_calls << member;
        // Runs before the answer is chosen, so what the callback sets already counts for this same
        // unmount.
        if (m_whileUnmounting)
            m_whileUnmounting(++m_unmounts);
        // Only a successful unmount clears the mount points; after a busy answer or an error the
        // card still shows as mounted.
        if (m_freeFirst > 0) {
            --m_freeFirst;
            m_mountPoints.clear();
            reply = message.createReply();
        } else if (m_busyAnswers > 0) {
            --m_busyAnswers;
            reply = message.createErrorReply(QStringLiteral("org.freedesktop.UDisks2.Error.DeviceBusy"),
                                             QString::fromLatin1(busyText));
        } else if (!m_errorName.isEmpty()) {
            reply = message.createErrorReply(m_errorName, m_errorText);
        } else {
            m_mountPoints.clear();
            reply = message.createReply();
        }
    } else if (path == QLatin1String(block) && member == QLatin1String("Format")
               && message.interface() == blockInterface) {
        // The label is kept because the next Mount builds its mount point from it. The mount
        // points and the UUID stay as they were.
        m_label = qdbus_cast<QVariantMap>(arguments.value(1)).value(QStringLiteral("label")).toString();
        m_calls << QStringLiteral("Format %1 %2").arg(arguments.value(0).toString(), m_label);
        reply = message.createReply();
    } else if (path == QLatin1String(block) && member == QLatin1String("Mount")) {
        const QString options = qdbus_cast<QVariantMap>(arguments.value(0)).value(QStringLiteral("options")).toString();
        m_calls << (options.isEmpty() ? member : member + u' ' + options);
        // A mount with options such as "ro" gets past the error, so a test can have the writable
        // mount fail and the read-only one succeed.
        if (options.isEmpty() && !m_mountErrorName.isEmpty()) {
            reply = message.createErrorReply(m_mountErrorName, m_mountErrorText);
        } else {
            // After a format with the label NEW the card appears at /media/u/NEW, and that path is
            // also the reply.
            m_mountPoints = {QString(QStringLiteral("/media/u/") + m_label)};
            reply = message.createReply(m_mountPoints.first());
        }
    }
    return connection.send(reply);
}
