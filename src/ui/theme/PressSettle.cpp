#include "ui/theme/PressSettle.h"

#include "ui/theme/MotionContext.h"

PressSettle::PressSettle(const MotionContext &context, std::function<void()> settled)
    : m_context(context), m_settled(std::move(settled)), m_loop(context, [this] { frame(); })
{
}

void PressSettle::changed()
{
    const FrameTicker *ticker = m_context.ticker();
    if (!ticker)
        return;
    m_until = ticker->now() + seconds;
    m_untilOn = ticker;
    // Not motion: the moment lasts with reduced motion too, and the frames only look at the clock.
    m_loop.setRunning(true);
}

bool PressSettle::isSettled() const
{
    const FrameTicker *ticker = m_context.ticker();
    return !m_until || !ticker || ticker != m_untilOn || ticker->now() >= *m_until;
}

void PressSettle::frame()
{
    if (!isSettled())
        return;
    m_until.reset();
    m_loop.setRunning(false);
    if (m_settled)
        m_settled();
}
