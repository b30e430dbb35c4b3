/*
 * Converts Unix milliseconds to seconds since 2001 once, then adds elapsed nanoseconds to that
 * start.
 */
#include "ui/theme/FrameClock.h"

#include <QDateTime>

SystemFrameClock::SystemFrameClock()
    : m_start(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - referenceEpochOffset)
{
    m_elapsed.start();
}

double SystemFrameClock::now() const
{
    return m_start + double(m_elapsed.nsecsElapsed()) / 1e9;
}
