/*
 * Holds the newest snapshot and delivers it at once or when a single-shot timer fires; push, flush
 * and the timer all go through deliver, which drops unchanged snapshots.
 */
#include "app/offload/ProgressCoalescer.h"

ProgressCoalescer::ProgressCoalescer(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ProgressCoalescer::deliver);
}

void ProgressCoalescer::push(const OffloadProgress &progress)
{
    m_pending = progress;
    if (m_timer.isActive())
        return;
    // With a 33 ms interval and 10 ms gone, the timer runs for the remaining 23.
    const auto since = std::chrono::milliseconds(m_sinceDelivery.isValid() ? m_sinceDelivery.elapsed() : 0);
    if (!m_sinceDelivery.isValid() || since >= m_interval)
        deliver();
    else
        m_timer.start(m_interval - since);
}

void ProgressCoalescer::flush()
{
    m_timer.stop();
    deliver();
}

void ProgressCoalescer::reset(const OffloadProgress &progress)
{
    m_timer.stop();
    m_pending = progress;
    m_delivered = progress;
    // An invalid clock lets the next push skip the wait.
    m_sinceDelivery.invalidate();
}

void ProgressCoalescer::deliver()
{
    if (m_pending == m_delivered)
        return;
    m_delivered = m_pending;
    m_sinceDelivery.start();
    Q_EMIT progress(m_delivered);
}
