/*
 * Answers from a cache at once and fills it from pooled reads whose results come back through a
 * callback. A running read is filed in m_inFlight under its folder with a generation number, and
 * its answer counts only while that number is still filed there. m_stale marks folders whose
 * running read must be followed by another.
 */
#include "app/destination/DestinationReadings.h"

DestinationReadings::DestinationReadings(Reader reader, QObject *parent)
    // Three threads: the destination and one hung favorite still leave the other folders readable. Reads still
    // running at the end hold nothing of this object; they are waited for a moment and then left behind, their
    // answers never applied.
    : QObject(parent), m_reader(reader ? std::move(reader) : Reader(&DestinationFacts::read)),
      m_pool({QStringLiteral("destination readings"), 3, 200})
{
}

DestinationReadings::~DestinationReadings() = default;

std::optional<DestinationFacts> DestinationReadings::reading(const QString &folderPath)
{
    if (const auto found = m_cache.constFind(folderPath); found != m_cache.constEnd())
        return *found;
    if (!m_inFlight.contains(folderPath))
        start(folderPath);
    return std::nullopt;
}

std::optional<DestinationFacts> DestinationReadings::known(const QString &folderPath) const
{
    if (const auto found = m_cache.constFind(folderPath); found != m_cache.constEnd())
        return *found;
    return std::nullopt;
}

void DestinationReadings::refresh(const QString &folderPath)
{
    // A mark is all that is left here, so ten requests during one read lead to a single further
    // read.
    if (m_inFlight.contains(folderPath)) {
        m_stale.insert(folderPath, true);
        return;
    }
    start(folderPath);
}

void DestinationReadings::invalidate()
{
    // No signal goes out: the next answer for a folder finds no cached entry and so counts as
    // changed, even when its facts are the same as before.
    m_cache.clear();
    // Answers still on their way describe the old mounts.
    for (auto it = m_inFlight.begin(); it != m_inFlight.end(); ++it)
        m_stale.insert(it.key(), true);
}

void DestinationReadings::apply(const QString &folderPath, const DestinationFacts &facts)
{
    // With the entry gone, the callback of a read still running no longer finds its generation and
    // returns without touching the cache.
    m_inFlight.remove(folderPath);
    m_stale.remove(folderPath);
    const bool changed = !m_cache.contains(folderPath) || m_cache.value(folderPath) != facts;
    m_cache.insert(folderPath, facts);
    if (changed)
        Q_EMIT readingChanged(folderPath);
}

void DestinationReadings::start(const QString &folderPath)
{
    const quint64 generation = m_generation.next();
    m_inFlight.insert(folderPath, generation);
    m_pool.run(this, [reader = m_reader, folderPath] { return reader(folderPath); },
               [this, folderPath, generation](const DestinationFacts &facts) {
                   if (m_inFlight.value(folderPath) != generation)
                       return;
                   m_inFlight.remove(folderPath);
                   const bool stale = m_stale.take(folderPath);
                   const bool changed = !m_cache.contains(folderPath) || m_cache.value(folderPath) != facts;
                   m_cache.insert(folderPath, facts);
                   // Started before the signal, so that a listener calling refresh from it finds
                   // the new read in flight and adds a mark instead of a second read.
                   if (stale)
                       start(folderPath);
                   if (changed)
                       Q_EMIT readingChanged(folderPath);
               });
}
