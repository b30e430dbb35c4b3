/*
 * Talks to UDisks2 over D-Bus with calls that block the calling thread. Requests go through
 * call(), directly or by way of property(); it takes a live bus from connection() and turns an
 * error reply into a Failure. Block devices and drives are named by D-Bus object path:
 * blockForDevice(), blockDevices() and loopSetup() give the block paths that mounting, unmounting
 * and formatting take, and driveOf() leads from a block to the drive for eject() and powerOff().
 * The connection and its lock live in a shared Link.
 */
#include "platform/UDisksClient.h"

#include "platform/Log.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QFile>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString blockInterface = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString filesystemInterface = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString loopInterface = QStringLiteral("org.freedesktop.UDisks2.Loop");
const QString driveInterface = QStringLiteral("org.freedesktop.UDisks2.Drive");
const QString managerInterface = QStringLiteral("org.freedesktop.UDisks2.Manager");
const QString managerObject = QStringLiteral("/org/freedesktop/UDisks2/Manager");

// UDisks2 hands paths over as NUL-terminated byte arrays.
QString fromByteString(const QByteArray &bytes)
{
    QByteArray trimmed = bytes;
    // A NUL left in place would become the last character of the QString, and the path would no
    // longer equal the same path from elsewhere.
    while (trimmed.endsWith('\0'))
        trimmed.chop(1);
    return QFile::decodeName(trimmed);
}

QVariant unwrapped(const QVariant &value)
{
    // Properties.Get wraps its answer in a D-Bus variant; without this step the callers'
    // conversions would meet the wrapper instead of the value.
    if (value.userType() == qMetaTypeId<QDBusVariant>())
        return qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

} // namespace

// The connection and what is needed to make it again. connection() replaces `bus` and `name` under
// the mutex, and the destructor runs when the last holder of the shared pointer lets go.
struct UDisksClient::Link
{
    // Stays false for a connection handed in, which is then returned as it is even after it has
    // dropped.
    bool reconnects = false;
    std::optional<QString> address; // none: the system bus
    QMutex mutex;
    QDBusConnection bus{QString()}; // not connected until the first call, for a client that connects itself
    QString name;                   // the connection's own name; empty for one handed in

    ~Link()
    {
        // Qt keeps a named connection in a process-wide table until it is disconnected by name.
        // One handed in has no name here and is left to its owner.
        if (!name.isEmpty())
            QDBusConnection::disconnectFromBus(name);
    }
};

// Nothing is connected here; the first call does that, so constructing a client neither blocks nor
// fails for want of a bus.
UDisksClient::UDisksClient(bool allowInteraction) : m_link(std::make_shared<Link>()), m_allowInteraction(allowInteraction)
{
    m_link->reconnects = true;
}

UDisksClient::UDisksClient(const QString &address, bool allowInteraction) : UDisksClient(allowInteraction)
{
    m_link->address = address;
}

UDisksClient::UDisksClient(QDBusConnection bus, bool allowInteraction)
    : m_link(std::make_shared<Link>()), m_allowInteraction(allowInteraction)
{
    m_link->bus = std::move(bus);
}

// Returns the current connection, made anew when it has dropped. The lock is held throughout, so
// two threads that find it dead do not both replace it; the caller gets a copy to use after the
// lock is released.
QDBusConnection UDisksClient::connection() const
{
    Link &link = *m_link;
    const QMutexLocker lock(&link.mutex);
    if (!link.reconnects || link.bus.isConnected())
        return link.bus;
    // A name of its own: connecting under a name in use would hand back the dead connection.
    static std::atomic_int made{0};
    // The old name is given up before it is overwritten, or the dead connection would stay in Qt's
    // table.
    if (!link.name.isEmpty())
        QDBusConnection::disconnectFromBus(link.name);
    // The counter is atomic because the mutex guards just one Link, while clients with different
    // Links draw numbers from the same count.
    link.name = QStringLiteral("orvel-udisks-%1").arg(++made);
    link.bus = link.address ? QDBusConnection::connectToBus(*link.address, link.name)
                            : QDBusConnection::connectToBus(QDBusConnection::SystemBus, link.name);
    return link.bus;
}

QVariantMap UDisksClient::options(QVariantMap extra) const
{
    // The option is the negative of the member: with interaction allowed,
    // "auth.no_user_interaction" is false. The insert replaces an entry of that name in `extra`.
    extra.insert(QStringLiteral("auth.no_user_interaction"), !m_allowInteraction);
    return extra;
}

// Sends one method call and waits up to `timeoutMs` milliseconds. `errorName` is written only for
// an error reply; on success, or without a bus, it keeps what the caller put there.
Expected<QVariantList> UDisksClient::call(const QString &object, const QString &interface, const QString &method,
                                          const QVariantList &arguments, int timeoutMs,
                                          QString *errorName) const
{
    const QDBusConnection bus = connection();
    if (!bus.isConnected())
        return Failure{QStringLiteral("The system message bus isn’t available.")};
    QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(service), object, interface, method);
    message.setArguments(arguments);
    // A timeout also comes back as an error message, so the check below covers it.
    const QDBusMessage reply = bus.call(message, QDBus::Block, timeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        if (errorName)
            *errorName = reply.errorName();
        return Failure{reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage()};
    }
    return Expected{reply.arguments()};
}

Expected<void> UDisksClient::available() const
{
    // The version itself is not used: an answer shows that both the bus and the service respond.
    auto reply = property(managerObject, managerInterface, QStringLiteral("Version"));
    if (!reply)
        return Failure{reply.error()};
    return {};
}

Expected<QVariant> UDisksClient::property(const QString &object, const QString &interface, const QString &name) const
{
    auto reply = call(object, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                      {interface, name}, 10000);
    if (!reply)
        return Failure{reply.error()};
    if (reply->isEmpty())
        return Failure{QStringLiteral("UDisks2 returned no value for %1.").arg(name)};
    return Expected{unwrapped(reply->first())};
}

Expected<QString> UDisksClient::blockForDevice(const QString &devicePath) const
{
    QVariantMap spec{{QStringLiteral("path"), devicePath}};
    auto reply = call(managerObject, managerInterface, QStringLiteral("ResolveDevice"), {spec, options()}, 10000);
    if (!reply)
        return Failure{reply.error()};
    QList<QDBusObjectPath> paths;
    if (!reply->isEmpty()) {
        const QDBusArgument argument = reply->first().value<QDBusArgument>();
        argument >> paths;
    }
    if (paths.isEmpty())
        return Failure{QStringLiteral("No block device is known at %1.").arg(devicePath)};
    // When several blocks match the path, the first one is taken.
    return Expected{paths.first().path()};
}

Expected<QString> UDisksClient::deviceOf(const QString &block) const
{
    auto value = property(block, blockInterface, QStringLiteral("Device"));
    if (!value)
        return Failure{value.error()};
    return Expected{fromByteString(value->toByteArray())};
}

Expected<QString> UDisksClient::loopSetup(const QString &imagePath, bool readOnly) const
{
    // The open mode follows `readOnly`, as does the option sent below, since a writable loop
    // device needs a descriptor open for writing.
    const int fd = ::open(QFile::encodeName(imagePath).constData(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0)
        return Failure{QStringLiteral("Couldn’t open %1.").arg(imagePath)};
    // The duplicate keeps the file open for the message, so `fd` can be closed before the call and
    // no return below has to do it.
    QDBusUnixFileDescriptor descriptor(fd); // duplicates fd
    ::close(fd);
    auto reply = call(managerObject, managerInterface, QStringLiteral("LoopSetup"),
                      {QVariant::fromValue(descriptor), options({{QStringLiteral("read-only"), readOnly}})});
    if (!reply)
        return Failure{reply.error()};
    if (reply->isEmpty())
        return Failure{QStringLiteral("UDisks2 attached the image but named no device.")};
    return Expected{reply->first().value<QDBusObjectPath>().path()};
}

Expected<void> UDisksClient::loopDelete(const QString &block) const
{
    auto reply = call(block, loopInterface, QStringLiteral("Delete"), {options()});
    if (!reply)
        return Failure{reply.error()};
    return {};
}

Expected<void> UDisksClient::waitForFilesystem(const QString &block, QDeadlineTimer deadline) const
{
    // UDisks2 publishes the file-system interface only once udev has probed the device; there is no call that waits
    // for it, so look again until it appears or the deadline passes.
    for (;;) {
        // Looks before checking the deadline, so even an expired one gets a single try. Any failed
        // read counts as "not yet", and one read may itself take up to 10 seconds, which can carry
        // the wait past the deadline.
        if (property(block, filesystemInterface, QStringLiteral("MountPoints")))
            return {};
        if (deadline.hasExpired())
            return Failure{QStringLiteral("No file system appeared on %1.").arg(block)};
        QThread::msleep(50);
    }
}

Expected<QString> UDisksClient::mount(const QString &block, const QString &mountOptions) const
{
    QVariantMap extra;
    // An empty text is left out rather than sent, so that UDisks2 applies its own defaults.
    if (!mountOptions.isEmpty())
        extra.insert(QStringLiteral("options"), mountOptions);
    auto reply = call(block, filesystemInterface, QStringLiteral("Mount"), {options(extra)});
    if (!reply)
        return Failure{reply.error()};
    if (reply->isEmpty())
        return Failure{QStringLiteral("UDisks2 mounted the volume but named no mount point.")};
    return Expected{reply->first().toString()};
}

// Asks for the unmount until it succeeds, is refused or stopped, fails for another reason than a
// busy device, or stays busy until the patience is spent. Each outcome has its own result, with a
// text for the refused, failed and busy ones.
UnmountResult UDisksClient::unmount(const QString &block, const BusyPatience &patience,
                                    const std::function<std::optional<QString>()> &beforeEachTry) const
{
    std::optional<BusyPatience::Clock::time_point> firstBusy;
    // The pause stands in the loop's step, so it comes only between a busy answer and the next
    // try, never before the first.
    for (;; patience.pause()) {
        // Checked first on each round, so a stop asked for during the pause sends no further
        // request.
        if (patience.stop.stop_requested())
            return {UnmountResult::stopped, {}};
        // Asked afresh for each try, because what it checks may have changed during the pause; a
        // returned text ends the attempt.
        if (beforeEachTry)
            if (std::optional<QString> why = beforeEachTry())
                return {UnmountResult::refused, *why};
        QString errorName;
        auto reply = call(block, filesystemInterface, QStringLiteral("Unmount"), {options()}, 120000, &errorName);
        if (reply)
            return {UnmountResult::unmounted, {}};
        // Only the busy error is worth repeating. It is told by its name, as the message is text
        // for people; without a bus the name stays empty and the result is a failure.
        if (errorName != QLatin1String("org.freedesktop.UDisks2.Error.DeviceBusy"))
            return {UnmountResult::failed, reply.error()};
        const bool first = !firstBusy;
        // Patience is counted from the first busy answer, so time spent in beforeEachTry() or in
        // the first request does not use it up.
        if (first)
            firstBusy = patience.now();
        // Told on each busy answer, including the one after which the loop gives up.
        if (patience.toldBusy)
            patience.toldBusy();
        if (patience.spentSince(*firstBusy)) {
            qCInfo(Log::app, "%s is still busy; no more asking to unmount it: %s", qUtf8Printable(block),
                   qUtf8Printable(reply.error()));
            return {UnmountResult::busy, reply.error()};
        }
        // Logged once, after the first busy answer, so that repeated tries do not fill the log.
        if (first)
            qCInfo(Log::app, "%s is busy; asking again to unmount it", qUtf8Printable(block));
    }
}

QStringList UDisksClient::mountPoints(const QString &block) const
{
    auto value = property(block, filesystemInterface, QStringLiteral("MountPoints"));
    // An empty list therefore means either that nothing is mounted or that the property could not
    // be read.
    if (!value)
        return {};
    QList<QByteArray> raw;
    value->value<QDBusArgument>() >> raw;
    QStringList points;
    for (const QByteArray &bytes : raw)
        points << fromByteString(bytes);
    return points;
}

Expected<void> UDisksClient::format(const QString &block, const QString &type, const QString &label) const
{
    // The limit is 600000 ms, ten minutes, because making a file system on a large or slow device
    // can take far longer than the other calls.
    auto reply = call(block, blockInterface, QStringLiteral("Format"),
                      {type, options({{QStringLiteral("label"), label}})}, 600000);
    if (!reply)
        return Failure{reply.error()};
    return {};
}

Expected<QStringList> UDisksClient::blockDevices() const
{
    auto reply = call(managerObject, managerInterface, QStringLiteral("GetBlockDevices"), {options()}, 10000);
    if (!reply)
        return Failure{reply.error()};
    QList<QDBusObjectPath> paths;
    if (!reply->isEmpty())
        reply->first().value<QDBusArgument>() >> paths;
    QStringList blocks;
    for (const QDBusObjectPath &path : std::as_const(paths))
        blocks << path.path();
    return Expected{blocks};
}

// Goes from a partition to the block that holds its partition table. A block whose "Table" cannot
// be read, as when it is no partition, is returned unchanged.
QString UDisksClient::wholeDisk(const QString &block) const
{
    auto table = property(block, QStringLiteral("org.freedesktop.UDisks2.Partition"), QStringLiteral("Table"));
    if (!table)
        return block;
    const QString path = table->value<QDBusObjectPath>().path();
    // D-Bus object paths cannot be empty, so "/" is how the service says "none".
    return path.isEmpty() || path == QLatin1String("/") ? block : path;
}

Expected<QString> UDisksClient::driveOf(const QString &block) const
{
    auto value = property(block, blockInterface, QStringLiteral("Drive"));
    if (!value)
        return Failure{value.error()};
    // The path is passed on as received: unlike in wholeDisk(), a "/" is not replaced, so the
    // caller has to check for it before using the path as a drive.
    return Expected{value->value<QDBusObjectPath>().path()};
}

Expected<void> UDisksClient::eject(const QString &drive) const
{
    // Takes the drive's path from driveOf(); a block's path does not offer this interface.
    auto reply = call(drive, driveInterface, QStringLiteral("Eject"), {options()});
    if (!reply)
        return Failure{reply.error()};
    return {};
}

Expected<void> UDisksClient::powerOff(const QString &drive) const
{
    auto reply = call(drive, driveInterface, QStringLiteral("PowerOff"), {options()});
    if (!reply)
        return Failure{reply.error()};
    return {};
}
