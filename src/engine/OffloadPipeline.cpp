/*
 * Runs the writer and the verifier of one offload side by side from construction until stop() or
 * destruction.
 */
#include "engine/OffloadPipeline.h"

OffloadPipeline::OffloadPipeline(const OffloadJob &job, CopyJournal *journal, std::stop_token userStop)
    : m_destination(job.destination),
      m_writer(job, journal, std::move(userStop), m_destination, m_tasks),
      m_verifier(m_tasks),
      m_stages({QStringLiteral("offload stages"), 2, DeviceWork::untilEnded})
{
    m_stages.start([this, stop = m_stages.stopToken()] { m_verifier.run(stop); });
    m_stages.start([this, stop = m_stages.stopToken()] { m_writer.run(stop); });
}

OffloadPipeline::~OffloadPipeline()
{
    // The stage jobs use the other members, so they must have ended before any member is
    // destroyed.
    stop();
}

void OffloadPipeline::stop()
{
    (void)m_stages.finish(QDeadlineTimer::Forever);
}
