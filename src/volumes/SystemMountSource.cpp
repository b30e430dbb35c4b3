/*
 * Passes on the monitor's events for mount points under the volume roots, and answers queries from
 * the entries it holds. While it holds none, queries read the mount table themselves, so they do
 * not depend on start() having run. The root filter applies to events and the list, not to
 * facts().
 */
#include "volumes/SystemMountSource.h"

#include "platform/MountMonitor.h"
#include "volumes/VolumePaths.h"

SystemMountSource::SystemMountSource(QObject *parent)
    : MountSource(parent)
    , m_monitor(new MountMonitor(QStringLiteral("/proc/self/mountinfo"), this))
{
    connect(m_monitor, &MountMonitor::mounted, this, [this](const MountEntry &entry) {
        if (VolumePaths::isUnderVolumeRoots(entry.mountPoint))
            Q_EMIT mounted(entry.mountPoint);
    });
    connect(m_monitor, &MountMonitor::unmounted, this, [this](const MountEntry &entry) {
        if (VolumePaths::isUnderVolumeRoots(entry.mountPoint))
            Q_EMIT unmounted(entry.mountPoint);
    });
}

void SystemMountSource::start()
{
    m_monitor->start();
}

void SystemMountSource::catchUp()
{
    m_monitor->reread();
}

QStringList SystemMountSource::mountedVolumes() const
{
    QStringList paths;
    const QList<MountEntry> &table = m_monitor->entries().isEmpty() ? MountTable::read() : m_monitor->entries();
    for (const MountEntry &entry : table) {
        // Mounts stacked on one mount point have an entry each; the path is listed once, where it
        // first appears.
        if (VolumePaths::isUnderVolumeRoots(entry.mountPoint) && !paths.contains(entry.mountPoint))
            paths.append(entry.mountPoint);
    }
    return paths;
}

std::optional<VolumeFacts> SystemMountSource::facts(const QString &path) const
{
    if (m_monitor->entries().isEmpty())
        return VolumeFacts::read(path, MountTable::read());
    return VolumeFacts::read(path, m_monitor->entries());
}
