/*
 * Reads the state of folders' volumes on pool threads and keeps the last answer for each folder.
 * Asking for an unknown folder returns nothing and starts a read; the answer is posted to the
 * application's thread, cached there and announced by a signal. The maps have no lock, so the
 * methods belong on that same thread.
 */
#include "ui/destination/VolumeReadings.h"

#include "engine/VolumeInfo.h"
#include "stores/DestinationStore.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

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
    : QObject(parent), m_reader(std::move(reader)), m_pool(new QThreadPool)
{
    // Two threads: one hung drive still leaves the other folders readable.
    m_pool->setMaxThreadCount(2);
}

VolumeReadings::~VolumeReadings()
{
    // Deleting a QThreadPool waits for its threads, so the pool is deleted only if they end within
    // 200 milliseconds.
    if (m_pool->waitForDone(200))
        delete m_pool;
    // Otherwise the pool is let go of: its reads hold nothing of this object, and their answers are never applied.
}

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
    // The read under way may have looked before the change. However many refreshes arrive
    // meanwhile, one more read follows it.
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

void VolumeReadings::start(const QString &folderPath)
{
    const quint64 generation = ++m_generation;
    m_inFlight.insert(folderPath, generation);
    const QPointer<VolumeReadings> self(this);
    const Reader reader = m_reader;
    m_pool->start([self, reader, folderPath, generation] {
        const VolumeReading reading = reader(folderPath);
        QMetaObject::invokeMethod(
            qApp,
            [self, folderPath, generation, reading] {
                // Checked here and not on the worker, since the object may go while the answer is
                // queued.
                if (!self || self->m_inFlight.value(folderPath) != generation)
                    return;
                self->m_inFlight.remove(folderPath);
                const bool stale = self->m_stale.take(folderPath);
                // A missing entry reads as a default value, so a first answer equal to that
                // default counts as changed only through contains().
                const bool changed = self->m_cache.value(folderPath) != reading || !self->m_cache.contains(folderPath);
                self->m_cache.insert(folderPath, reading);
                // Must follow the removal above, because start() lists the folder again under a
                // new generation.
                if (stale)
                    self->start(folderPath);
                if (changed)
                    Q_EMIT self->readingChanged(folderPath);
            },
            Qt::QueuedConnection);
    });
}
