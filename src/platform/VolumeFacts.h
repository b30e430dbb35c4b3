#pragma once

#include "platform/MountTable.h"

#include <QString>

#include <optional>

// Where the device facts of a mount are read from; tests point these at a fake tree.
struct DeviceRoots
{
    QString sys = QStringLiteral("/sys");
    QString udevData = QStringLiteral("/run/udev/data");
};

// What the system tells about a mounted volume: its label and UUID from udev's database, and from sysfs whether its
// device can be removed or ejected, sits inside the computer, or is a disk image (a loop, nbd or ublk device). Any fact
// may be missing. Nothing here touches the mounted file system itself, so a hung or sleeping mount never blocks a read.
struct VolumeFacts
{
    std::optional<QString> name; // the file system's label
    std::optional<QString> uuid;
    // The block device that holds it, by its number ("7:3"): with the UUID, it tells the card in a reader from another
    // of its label and UUID, wherever either is mounted.
    std::optional<QString> device;
    std::optional<bool> isRemovable;
    std::optional<bool> isEjectable;
    std::optional<bool> isInternal;
    std::optional<bool> isLocal;
    std::optional<bool> isRootFileSystem;
    bool isDiskImage = false;

    friend bool operator==(const VolumeFacts &, const VolumeFacts &) = default;

    static VolumeFacts read(const MountEntry &mount, const DeviceRoots &roots = {});
    // Nothing when no mount is at `mountPoint`.
    static std::optional<VolumeFacts> read(const QString &mountPoint, const QList<MountEntry> &table,
                                           const DeviceRoots &roots = {});

    // udev writes unsafe bytes of a label as "\xNN".
    static QString decodeUdevEscapes(const QString &text);
};
