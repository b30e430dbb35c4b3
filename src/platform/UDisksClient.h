#pragma once

#include "platform/BusyPatience.h"
#include "platform/Expected.h"
#include "platform/UnmountResult.h"

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

// Blocking calls to UDisks2 on the system bus: what a desktop user's session does to attach, mount, unmount, erase
// and eject removable media. Every call may take seconds (a card reader, a FUSE mount), so callers run them off the
// main thread; the connection itself is safe to use from any thread.
class UDisksClient
{
public:
    // The system bus, on a connection of the client's own, made at the first call. When the bus has gone away (its
    // daemon restarted), the next call connects afresh: a QDBusConnection, once disconnected, stays so, which is why
    // the shared QDBusConnection::systemBus() is not used.
    explicit UDisksClient(bool allowInteraction = true);
    // The bus at `address`, reconnected the same way.
    UDisksClient(const QString &address, bool allowInteraction);
    // Exactly this connection, never replaced.
    explicit UDisksClient(QDBusConnection bus, bool allowInteraction = true);

    // Whether the UDisks2 service is reachable; the reason when it is not.
    Expected<void> available() const;

    // The block object (e.g. "/org/freedesktop/UDisks2/block_devices/loop0") of a device node such as "/dev/loop0".
    Expected<QString> blockForDevice(const QString &devicePath) const;

    // The device node of a block object, e.g. "/dev/loop0".
    Expected<QString> deviceOf(const QString &block) const;

    // Attaches an image file as a loop device; returns the new block object.
    Expected<QString> loopSetup(const QString &imagePath, bool readOnly = false) const;
    Expected<void> loopDelete(const QString &block) const;

    // Waits until UDisks2 has probed the block's file system (right after attaching or erasing it).
    Expected<void> waitForFilesystem(const QString &block, QDeadlineTimer deadline = QDeadlineTimer(15000)) const;

    // `mountOptions` as for mount(8), e.g. "ro"; UDisks2 accepts only the options it allows for the file system.
    Expected<QString> mount(const QString &block, const QString &mountOptions = {}) const;
    // While the file system is busy (a program still has a file open on it), asks again as `patience` allows, counted
    // from the first busy answer (a patience of no length asks once). `beforeEachTry` is asked right before every try, the first and each after a
    // busy answer; its sentence ends the asking with nothing unmounted.
    UnmountResult unmount(const QString &block, const BusyPatience &patience,
                          const std::function<std::optional<QString>()> &beforeEachTry = {}) const;
    QStringList mountPoints(const QString &block) const;

    // Erases the block and makes a new file system of `type` ("exfat", "vfat") named `label`.
    Expected<void> format(const QString &block, const QString &type, const QString &label) const;

    // Every block object UDisks2 knows, in its order.
    Expected<QStringList> blockDevices() const;
    // The whole-disk block of a partition; the block itself when it is no partition.
    QString wholeDisk(const QString &block) const;

    // The drive object holding a block, or "/" when the block has none (a loop device).
    Expected<QString> driveOf(const QString &block) const;
    Expected<void> eject(const QString &drive) const;
    Expected<void> powerOff(const QString &drive) const;

    Expected<QVariant> property(const QString &object, const QString &interface, const QString &name) const;

    static constexpr char service[] = "org.freedesktop.UDisks2";

private:
    Expected<QVariantList> call(const QString &object, const QString &interface, const QString &method,
                                const QVariantList &arguments, int timeoutMs = 120000,
                                QString *errorName = nullptr) const;
    QVariantMap options(QVariantMap extra = {}) const;

    struct Link;
    // The connection to use now: the one there is while it is connected, else (when the client reconnects) a new one.
    QDBusConnection connection() const;

    std::shared_ptr<Link> m_link; // shared by copies, so that a reconnection serves them all
    bool m_allowInteraction;
};
