/*
 * Fades a picture of an area's old look out over its new one, running the given change exactly
 * once whether or not it can animate.
 */
#include "ui/theme/Crossfade.h"

#include "ui/theme/MotionContext.h"

Crossfade::Crossfade(QWidget *area, const MotionContext &context)
    : Snapshot(area),
      m_area(area),
      m_context(context),
      m_amount(context, [this] { setPose(m_amount.value()); }, 0.0)
{
}

void Crossfade::play(const std::function<void()> &change, const MotionCurve &curve)
{
    if (m_context.reduceMotion() || !m_area->isVisible() || !m_context.ticker()) {
        change();
        return;
    }
    // What the area looks like now, before the change.
    take(*m_area, m_area->rect());
    // The picture must be taken and lifted above its siblings before the change runs.
    raise();
    m_amount.set(1);
    change();
    m_amount.animate(0, curve, [this] { drop(); });
}
