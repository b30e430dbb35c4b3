/*
 * Clicks, hovers and dismissals all end in setShowing, which calls back only when the state really
 * changes.
 */
#include "ui/theme/InfoHintBehaviour.h"

InfoHintBehaviour::InfoHintBehaviour(DelayScheduler &scheduler, std::function<void(bool showing)> showingChanged)
    : m_scheduler(scheduler)
    , m_showingChanged(std::move(showingChanged))
{
}

InfoHintBehaviour::~InfoHintBehaviour()
{
    // The scheduled task captures this, so it must be cancelled before the object goes.
    removed();
}

void InfoHintBehaviour::setShowing(bool showing)
{
    if (showing == m_showing)
        return;
    m_showing = showing;
    if (m_showingChanged)
        m_showingChanged(showing);
}

void InfoHintBehaviour::click()
{
    setShowing(!m_showing);
}

void InfoHintBehaviour::hover(bool entered)
{
    if (m_pending)
        m_scheduler.cancel(*m_pending);
    m_pending = m_scheduler.schedule(entered ? openDelay : closeDelay, [this, entered] {
        // Cleared first, so that hasPendingTask is already false when the callback runs.
        m_pending.reset();
        setShowing(entered);
    });
}

void InfoHintBehaviour::removed()
{
    if (m_pending)
        m_scheduler.cancel(*m_pending);
    m_pending.reset();
}

void InfoHintBehaviour::dismissed()
{
    setShowing(false);
}
