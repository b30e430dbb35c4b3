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

    static MotionCurve easeOut(double duration, double delay = 0) { return {Kind::easeOut, duration, delay, {}}; }
    static MotionCurve easeInOut(double duration) { return {Kind::easeInOut, duration, 0, {}}; }
    static MotionCurve linear(double duration) { return {Kind::linear, duration, 0, {}}; }
    static MotionCurve springy(double response, double dampingFraction)
    {
        const Spring s{response, dampingFraction};
        return {Kind::spring, s.settlingTime(), 0, s};
    }

    // The seconds from start to rest, delay included.
    double totalTime() const { return delay + duration; }
};
