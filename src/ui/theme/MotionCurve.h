#pragma once

#include "ui/theme/Easing.h"

// How one animation moves from where it is to its target: a timed curve or a spring, after an optional delay.
struct MotionCurve
{
    enum class Kind { easeOut, easeInOut, linear, spring };

    Kind kind = Kind::easeOut;
    double duration = 0.25; // seconds; a spring's comes from the spring
    double delay = 0;       // seconds before it starts moving
    Spring spring;

    static constexpr MotionCurve easeOut(double duration, double delay = 0)
    {
        return {Kind::easeOut, duration, delay, {}};
    }
    static constexpr MotionCurve easeInOut(double duration) { return {Kind::easeInOut, duration, 0, {}}; }
    static constexpr MotionCurve linear(double duration) { return {Kind::linear, duration, 0, {}}; }
    static MotionCurve springy(const Spring &spring) { return {Kind::spring, spring.settlingTime(), 0, spring}; }
    static MotionCurve springy(double response, double dampingFraction)
    {
        return springy(Spring{response, dampingFraction});
    }

    // The seconds from start to rest, delay included.
    double totalTime() const { return delay + duration; }
};
