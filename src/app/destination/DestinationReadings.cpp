#include "ui/destination/VolumeReadings.h"

#include "engine/VolumeInfo.h"
#include "stores/DestinationStore.h"


VolumeReading VolumeReading::read(const QString &folderPath)
{
    VolumeReading reading;
    reading.connected = DestinationStore::directoryExists(folderPath);
    reading.availableBytes = VolumeInfo::availableBytes(folderPath);
    reading.totalBytes = VolumeInfo::totalBytes(folderPath);
    reading.readOnlyReason = VolumeInfo::readOnlyReason(folderPath);
    return reading;
}

VolumeReadings::VolumeReadings(Reader reader, QObject *parent)
    // Two threads: one hung drive still leaves the other folders readable. Reads still running at the end hold nothing
    // of this object; they are waited for a moment and then left behind, their answers never applied.
    : QObject(parent), m_reader(std::move(reader)), m_pool({QStringLiteral("volume readings"), 2, 200})
{
}

VolumeReadings::~VolumeReadings() = default;

std::optional<VolumeReading> VolumeReadings::reading(const QString &folderPath)
{
    if (const auto found = m_cache.constFind(folderPath); found != m_cache.constEnd())
        return *found;
    if (!m_inFlight.contains(folderPath))
        start(folderPath);
    return std::nullopt;
}

void VolumeReadings::refresh(const QString &folderPath)
{
    if (m_inFlight.contains(folderPath)) {
        m_stale.insert(folderPath, true);
        return;
    }
    start(folderPath);
}

void VolumeReadings::invalidate()
{
    m_cache.clear();
    // Answers still on their way describe the old mounts.
    for (auto it = m_inFlight.begin(); it != m_inFlight.end(); ++it)
        m_stale.insert(it.key(), true);
}

void VolumeReadings::apply(const QString &folderPath, const VolumeReading &reading)
{
    m_inFlight.remove(folderPath);
    m_stale.remove(folderPath);
    const bool changed = !m_cache.contains(folderPath) || m_cache.value(folderPath) != reading;
    m_cache.insert(folderPath, reading);
    if (changed)
        Q_EMIT readingChanged(folderPath);
}

void VolumeReadings::start(const QString &folderPath)
{
    const quint64 generation = m_generation.next();
    m_inFlight.insert(folderPath, generation);
    const Reader reader = m_reader;
    m_pool.run(this, [reader, folderPath] { return reader(folderPath); },
               [this, folderPath, generation](const VolumeReading &reading) {
                   if (m_inFlight.value(folderPath) != generation)
                       return;
                   m_inFlight.remove(folderPath);
                   const bool stale = m_stale.take(folderPath);
                   const bool changed = m_cache.value(folderPath) != reading || !m_cache.contains(folderPath);
                   m_cache.insert(folderPath, reading);
                   if (stale)
                       start(folderPath);
                   if (changed)
                       Q_EMIT readingChanged(folderPath);
               });
}
