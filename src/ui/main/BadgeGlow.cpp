#include "ui/main/BadgeGlow.h"

BadgeGlow::BadgeGlow(const MotionContext &context, std::function<void()> changed)
    : m_strength(context, std::move(changed), resting)
{
}

void BadgeGlow::appear()
{
    m_strength.set(0);
    m_strength.animate(1, MotionCurve::easeOut(0.5), [this] {
        MotionCurve settle = MotionCurve::easeInOut(1.2);
        settle.delay = 0.7;
        m_strength.animate(resting, settle);
    });
}
