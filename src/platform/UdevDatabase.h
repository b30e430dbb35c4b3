#pragma once

#include <QHash>
#include <QString>

#include <optional>

// What udev learnt about a block device when it appeared (file-system type, label, UUID, …), read from its database
// in /run/udev/data. Readable without privileges and without probing the device.
namespace UdevDatabase {

inline constexpr char defaultFolder[] = "/run/udev/data";

// The "E:" properties of the block device major:minor; empty when udev has no record of it.
QHash<QString, QString> blockProperties(unsigned major, unsigned minor,
                                        const QString &folder = QLatin1String(defaultFolder));

// The same for the block device file at `devicePath` ("/dev/loop0"); empty when the path is not a block device.
QHash<QString, QString> blockProperties(const QString &devicePath,
                                        const QString &folder = QLatin1String(defaultFolder));

} // namespace UdevDatabase
