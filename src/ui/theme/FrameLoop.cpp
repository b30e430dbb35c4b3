/*
 * Keeps one client subscribed to the ticker its context names and passes frames and finish calls
 * on to the owner's callbacks. Subscribing and unsubscribing both happen in setRunning.
 */
#include "ui/theme/FrameLoop.h"

#include "ui/theme/MotionContext.h"

FrameLoop::FrameLoop(const MotionContext &context, std::function<void()> onFrame, std::function<void()> onFinish)
    : m_context(context)
    , m_onFrame(std::move(onFrame))
    , m_onFinish(std::move(onFinish))
{
}

FrameLoop::~FrameLoop()
{
    // The ticker holds a plain pointer to this loop, so the loop must leave it before it is
    // destroyed.
    setRunning(false);
}

void FrameLoop::setRunning(bool running)
{
    // A loop whose widget moved to another window's environment moves to that environment's frames and clock.
    if (running == isRunning() && (!running || m_ticker == m_context.ticker()))
        return;
    if (m_ticker)
        m_ticker->unsubscribe(this);
    m_ticker = nullptr;
    if (!running)
        return;
    m_ticker = m_context.ticker();
    if (!m_ticker)
        return;
    // Setting the time before the first frame keeps a paint in between from drawing a stale
    // moment.
    m_time = m_start = m_ticker->now();
    m_ticker->subscribe(this);
}

void FrameLoop::frame(double now)
{
    m_time = now;
    if (m_onFrame)
        m_onFrame();
}

void FrameLoop::finishNow()
{
    if (m_onFinish)
        m_onFinish();
}
