#pragma once

#include "ui/theme/MotionValue.h"

#include <functional>

class MotionContext;

// The green glow behind the "Ready to format" badge. Each time a badge appears it swells to full strength in half a
// second, holds for a moment and settles at half strength; with reduced motion it rests at half strength at once.
class BadgeGlow
{
public:
    BadgeGlow(const MotionContext &context, std::function<void()> changed);

    // Plays the entrance of a badge that has just appeared.
    void appear();
    double value() const { return m_strength.value(); }

    static constexpr double resting = 0.5;

private:
    MotionValue m_strength;
};
