#pragma once

#include "volumes/MountSource.h"

class MountMonitor;

// Mounts under the removable-media roots, followed through the kernel's mount table, with their facts from udev and
// sysfs. The many other mounts of a Linux system (pseudo file systems, containers, snaps) are not volumes a user
// plugs in, and are not reported.
class SystemMountSource : public MountSource
{
    Q_OBJECT

public:
    explicit SystemMountSource(QObject *parent = nullptr);

    void start() override;
    QStringList mountedVolumes() const override;
    std::optional<VolumeFacts> facts(const QString &path) const override;
    void catchUp() override;

private:
    MountMonitor *m_monitor;
};
