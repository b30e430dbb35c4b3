/*
 * Moves a number to its target on a ticker's frames. The public calls settle the question of
 * reduced motion and hand over to start, which subscribes; frame then computes the value from the
 * starting state and the elapsed time, not from the previous frame, and arrive lands on the exact
 * target. It unsubscribes and settles the state before calling out, so a completion may start the
 * next motion.
 */
#include "ui/theme/MotionValue.h"

#include "ui/theme/MotionContext.h"

MotionValue::MotionValue(const MotionContext &context, std::function<void()> changed, double initial)
    : m_context(context)
    , m_changed(std::move(changed))
    , m_value(initial)
    , m_target(initial)
{
}

MotionValue::~MotionValue()
{
    stop();
}

void MotionValue::stop()
{
    if (m_ticker)
        m_ticker->unsubscribe(this);
    m_ticker = nullptr;
}

void MotionValue::set(double value)
{
    stop();
    m_done = nullptr;
    m_target = value;
    if (m_value == value)
        return;
    m_value = value;
    if (m_changed)
        m_changed();
}

void MotionValue::moveTo(double target, bool animated, const MotionCurve &curve)
{
    if (animated)
        animate(target, curve);
    else
        set(target);
}

void MotionValue::animate(double target, const MotionCurve &curve, std::function<void()> done)
{
    if (m_context.reduceMotion()) {
        set(target);
        if (done)
            done();
        return;
    }
    start(target, curve, std::move(done));
}

void MotionValue::fade(double target, const MotionCurve &curve, std::function<void()> done)
{
    start(target, curve, std::move(done));
}

void MotionValue::springOrFade(double target, const MotionCurve &spring, const MotionCurve &fade,
                               std::function<void()> done)
{
    if (m_context.reduceMotion())
        start(target, fade, std::move(done));
    else
        start(target, spring, std::move(done));
}

void MotionValue::start(double target, const MotionCurve &curve, std::function<void()> done)
{
    FrameTicker *ticker = m_context.ticker();
    // Without a ticker no frame would come, so the value jumps and done still runs. Being at the
    // target counts as arrived only at rest, since a spring can pass through it at speed.
    if (!ticker || (target == m_value && !isAnimating())) {
        set(target);
        if (done)
            done();
        return;
    }
    const double now = ticker->now();
    // Read before stop(), after which isAnimating() is false, and before the fields velocityAt
    // uses are overwritten.
    const double velocity = isAnimating() ? velocityAt(now) : 0.0;
    stop();
    m_from = m_value;
    m_target = target;
    m_startVelocity = curve.kind == MotionCurve::Kind::spring ? velocity : 0.0;
    m_start = now;
    m_curve = curve;
    m_done = std::move(done);
    m_ticker = ticker;
    ticker->subscribe(this);
}

double MotionValue::velocityAt(double now) const
{
    if (m_curve.kind != MotionCurve::Kind::spring)
        return 0.0;
    const double t = now - m_start - m_curve.delay;
    if (t <= 0)
        return m_startVelocity;
    return m_curve.spring.velocity(m_from - m_target, m_startVelocity, t);
}

void MotionValue::frame(double now)
{
    // Clock times are sums of fractions: a few ulps either side of a boundary count as on it.
    constexpr double slack = 1e-9;
    const double t = now - m_start - m_curve.delay;
    // Started at 2.0 with delay 0.1 and duration 0.25, the value holds at m_from until 2.1 and
    // arrives at 2.35.
    if (t >= m_curve.duration - slack) {
        arrive();
        return;
    }
    double value = m_from;
    if (t > slack) {
        switch (m_curve.kind) {
        case MotionCurve::Kind::spring:
            // The spring works in distance from the target: going from 0 to 1 it starts at -1.
            value = m_target + m_curve.spring.displacement(m_from - m_target, m_startVelocity, t);
            break;
        case MotionCurve::Kind::easeOut:
            value = m_from + (m_target - m_from) * Easing::easeOut(t / m_curve.duration);
            break;
        case MotionCurve::Kind::easeInOut:
            value = m_from + (m_target - m_from) * Easing::easeInOut(t / m_curve.duration);
            break;
        case MotionCurve::Kind::linear:
            value = m_from + (m_target - m_from) * (t / m_curve.duration);
            break;
        }
    }
    if (value != m_value) {
        m_value = value;
        if (m_changed)
            m_changed();
    }
}

void MotionValue::arrive()
{
    stop();
    const bool moved = m_value != m_target;
    m_value = m_target;
    // Taken out before m_changed runs, which may start a new motion with its own m_done.
    std::function<void()> done = std::exchange(m_done, nullptr);
    if (moved && m_changed)
        m_changed();
    if (done)
        done();
}

void MotionValue::finishNow()
{
    arrive();
}

void MotionValue::tickerGone()
{
    // The value takes its target silently: neither callback runs.
    m_ticker = nullptr;
    m_value = m_target;
    m_done = nullptr;
}
