#pragma once

#include "ui/theme/MotionValue.h"

#include <functional>

class MotionContext;

// The entrance of the "Ready to format" badge. Each time a badge appears its seal bounces once and the green glow
// behind it swells to full strength in half a second, holds for a moment and settles at half strength; with reduced
// motion the seal stays still and the glow rests at half strength at once.
class BadgeGlow
{
public:
    BadgeGlow(const MotionContext &context, std::function<void()> changed);

    // Plays the entrance of a badge that has just appeared.
    void appear();
    double value() const { return m_strength.value(); }
    // The seal's scale: 1 at rest.
    double sealScale() const { return 1.0 + m_seal.value(); }

    static constexpr double resting = 0.5;

private:
    MotionValue m_strength;
    MotionValue m_seal;
};
