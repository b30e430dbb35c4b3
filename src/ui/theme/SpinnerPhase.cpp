#include "ui/theme/SpinnerPhase.h"

#include <cmath>

SpinnerPhase::SpinnerPhase(const MotionContext &context, std::function<void()> changed)
    : m_loop(context,
             [this] {
                 // Frames between two steps of the turn would draw the same picture again.
                 const double shown = turn();
                 if (shown == m_shown)
                     return;
                 m_shown = shown;
                 if (m_changed)
                     m_changed();
             })
    , m_changed(std::move(changed))
{
}

void SpinnerPhase::setTurning(bool turning)
{
    m_loop.setRunning(turning);
    m_shown = turn();
}

double SpinnerPhase::turnAt(double time)
{
    // Clock times are sums of fractions: a step a few ulps short of its boundary counts as reached.
    const double steps = std::floor(time / period * stepsPerTurn + 1e-6);
    const double step = std::fmod(steps, double(stepsPerTurn));
    return (step < 0 ? step + stepsPerTurn : step) / stepsPerTurn;
}
