#pragma once

#include "app/destination/DestinationFacts.h"
#include "platform/DeviceWork.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The one cache of destination facts: the destination's and the favorites', read on threads of their own and kept per
// folder until the mounts change, so that a slow or hung drive never stalls drawing or the model: whoever asks gets
// what is known (nothing yet, or the last answer) and is told when an answer changes it. A folder is read again only
// when asked to refresh, and never twice at once: asked again while its read runs, it is read once more after it.
// Main thread only.
class DestinationReadings : public QObject
{
    Q_OBJECT

public:
    using Reader = std::function<DestinationFacts(const QString &folderPath)>;

    explicit DestinationReadings(Reader reader = &DestinationFacts::read, QObject *parent = nullptr);
    // Waits briefly for reads still running; a read hung on a dead drive is left behind rather than waited for.
    ~DestinationReadings() override;

    const Reader &reader() const { return m_reader; }
    // The last answer for the folder, starting a read when there is none yet.
    std::optional<DestinationFacts> reading(const QString &folderPath);
    // The last answer for the folder, without starting a read.
    std::optional<DestinationFacts> known(const QString &folderPath) const;
    // Reads the folder again; the last answer stays until the new one arrives.
    void refresh(const QString &folderPath);
    // Forgets every answer (the mounts changed): each folder is read again when next asked.
    void invalidate();
    // Takes an answer read elsewhere (the start reads the destination with its plan); a read of the folder still
    // running is older and dropped.
    void apply(const QString &folderPath, const DestinationFacts &facts);
    // Reads still running.
    int pending() const { return int(m_inFlight.size()); }
    bool isReading(const QString &folderPath) const { return m_inFlight.contains(folderPath); }

Q_SIGNALS:
    void readingChanged(const QString &folderPath);

private:
    void start(const QString &folderPath);

    Reader m_reader;
    DeviceWork m_pool;
    QHash<QString, DestinationFacts> m_cache;
    QHash<QString, quint64> m_inFlight; // folder -> generation of its running read
    WorkGeneration m_generation;
    QHash<QString, bool> m_stale; // folders asked to refresh while a read ran
};
