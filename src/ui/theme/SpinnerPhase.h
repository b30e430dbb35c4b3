#pragma once

#include "ui/theme/FrameLoop.h"

#include <functional>

class MotionContext;

// The turn of an indeterminate spinner: one revolution a second, read from the theme's clock rather than from when
// the spinner started, so every spinner on screen turns in step. It asks for a repaint thirty times a second while it
// turns, whatever the display's rate, and for nothing while it stands.
class SpinnerPhase
{
public:
    // `changed` runs each time the drawn turn moves on (typically the owner's update()).
    SpinnerPhase(const MotionContext &context, std::function<void()> changed);

    void setTurning(bool turning);
    bool isTurning() const { return m_loop.isRunning(); }
    // How far the spinner has turned, 0 to 1: the turn at the latest frame, 0 while it stands.
    double turn() const { return isTurning() ? turnAt(m_loop.time()) : 0.0; }

    // The turn at clock time `time`, in steps of a thirtieth of a revolution.
    static double turnAt(double time);
    static constexpr double period = 1.0;
    static constexpr int stepsPerTurn = 30;

private:
    FrameLoop m_loop;
    std::function<void()> m_changed;
    double m_shown = -1;
};
