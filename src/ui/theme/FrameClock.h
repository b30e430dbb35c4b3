#pragma once

#include <QElapsedTimer>

// The time animations are drawn at, in seconds since 00:00 UTC on 1 January 2001. Continuous motion takes its phase
// from it, so two views, or one view rebuilt, move in step.
class FrameClock
{
public:
    virtual ~FrameClock() = default;
    virtual double now() const = 0;
};

// The real clock: the wall time once, then a monotonic clock, so that an adjusted system clock never sends an
// animation backwards.
class SystemFrameClock final : public FrameClock
{
public:
    SystemFrameClock();
    double now() const override;

    static constexpr double referenceEpochOffset = 978307200.0; // 2001-01-01 in Unix time

private:
    double m_start;
    QElapsedTimer m_elapsed;
};

// A clock that stands still until told, for tests and for renders at a chosen moment.
class ManualFrameClock final : public FrameClock
{
public:
    explicit ManualFrameClock(double start = 0) : m_now(start) {}
    double now() const override { return m_now; }
    void set(double seconds) { m_now = seconds; }
    void advance(double seconds) { m_now += seconds; }

private:
    double m_now;
};
