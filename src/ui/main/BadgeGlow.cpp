/*
 * Runs a badge's entrance on two motion values, the glow's and the seal's.
 */
#include "ui/main/BadgeGlow.h"

#include "ui/main/SymbolIcon.h"

BadgeGlow::BadgeGlow(const MotionContext &context, std::function<void()> changed)
    : m_strength(context, changed, resting), m_seal(context, changed, 0)
{
}

void BadgeGlow::appear()
{
    SymbolIcon::playBounce(m_seal);
    m_strength.set(0);
    m_strength.animate(1, MotionCurve::easeOut(0.5), [this] {
        // 0.5 seconds up, 0.7 held and 1.2 down: 2.4 in all.
        MotionCurve settle = MotionCurve::easeInOut(1.2);
        settle.delay = 0.7;
        m_strength.animate(resting, settle);
    });
}
