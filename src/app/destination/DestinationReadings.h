#pragma once

#include "platform/DeviceWork.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// What the destination views show about a folder's volume.
struct VolumeReading
{
    bool connected = false; // the folder exists and is a directory
    std::optional<qint64> availableBytes;
    std::optional<qint64> totalBytes;
    std::optional<QString> readOnlyReason;

    // Reads the disk; blocks as long as the volume takes to answer.
    static VolumeReading read(const QString &folderPath);

    friend bool operator==(const VolumeReading &, const VolumeReading &) = default;
};

// The volume facts of the destination and of the favorites, read on threads of their own and kept per folder until
// the mounts change, so that a slow or hung drive never stalls drawing: a view asks, gets what is known (nothing
// yet, or the last answer) and is told when the answer arrives. A folder is read again only when asked to refresh
// (for example after an offload), and never twice at once. Main thread only.
class VolumeReadings : public QObject
{
    Q_OBJECT

public:
    using Reader = std::function<VolumeReading(const QString &folderPath)>;

    explicit VolumeReadings(Reader reader = &VolumeReading::read, QObject *parent = nullptr);
    // Waits briefly for reads still running; a read hung on a dead drive is left behind rather than waited for.
    ~VolumeReadings() override;

    // The last answer for the folder, starting a read when there is none yet.
    std::optional<VolumeReading> reading(const QString &folderPath);
    // Reads the folder again; the last answer stays until the new one arrives.
    void refresh(const QString &folderPath);
    // Forgets every answer (the mounts changed): each folder is read again when next asked.
    void invalidate();
    // Takes an answer read elsewhere (the model's reading of the destination), so that every view of that folder
    // shows the same facts; a read of the folder still running is dropped.
    void apply(const QString &folderPath, const VolumeReading &reading);
    // Reads still running.
    int pending() const { return int(m_inFlight.size()); }

Q_SIGNALS:
    void readingChanged(const QString &folderPath);

private:
    void start(const QString &folderPath);

    Reader m_reader;
    DeviceWork m_pool;
    QHash<QString, VolumeReading> m_cache;
    QHash<QString, quint64> m_inFlight; // folder -> generation of its running read
    WorkGeneration m_generation;
    QHash<QString, bool> m_stale; // folders asked to refresh while a read ran
};
