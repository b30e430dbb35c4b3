#pragma once

#include "ui/theme/FrameClock.h"
#include "ui/theme/FrameTicker.h"
#include "ui/theme/MotionContext.h"

// A motion context on a clock that moves only when the test says so.
class FakeMotionContext final : public MotionContext
{
public:
    FrameTicker *ticker() const override { return &m_ticker; }
    bool reduceMotion() const override { return reduced; }

    // Moves the clock on and delivers one frame.
    void step(double seconds)
    {
        clock.advance(seconds);
        m_ticker.tick();
    }
    // Frames at 60 a second for `seconds`.
    void run(double seconds)
    {
        for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60.0)
            step(1.0 / 60.0);
    }

    ManualFrameClock clock{1000.0};
    bool reduced = false;

private:
    mutable FrameTicker m_ticker{clock, FrameTicker::Mode::manual};
};
