#pragma once

#include "platform/VolumeFacts.h"

#include <QObject>
#include <QStringList>

#include <optional>

// What the volume watcher needs of the system: mount and unmount events with the volume's path, the list of mounted
// volumes, and the facts of one volume. Signals arrive on the thread that owns the source.
class MountSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void start() = 0;
    // Mount points in the system's order.
    virtual QStringList mountedVolumes() const = 0;
    // Nothing when the facts cannot be read (the path is not a mount point).
    virtual std::optional<VolumeFacts> facts(const QString &path) const = 0;
    // Reads the system's mounts now and reports what changed since they were last read, before it returns, so that a
    // mount another thread made a moment ago is told and listed. Nothing for a source that tells each change at once.
    virtual void catchUp() {}

Q_SIGNALS:
    void mounted(const QString &path);
    void unmounted(const QString &path);
};
