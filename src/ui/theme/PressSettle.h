#pragma once

#include "ui/theme/FrameLoop.h"

#include <functional>
#include <optional>

class FrameTicker;

class MotionContext;

// A control whose meaning changed without the user (another card took the selection, a scan ended, what a card holds
// was judged again) takes no press for a moment: long enough for the user to see what a press would now act on.
// Timed on the theme's clock, so a frozen clock holds it and a test moves it on; `settled` runs once the moment is
// over, on the first frame past it.
class PressSettle
{
public:
    static constexpr double seconds = 0.5;

    PressSettle(const MotionContext &context, std::function<void()> settled);

    // What the control means changed without the user: the moment starts again from now.
    void changed();
    bool isSettled() const;

private:
    void frame();

    const MotionContext &m_context;
    std::function<void()> m_settled;
    FrameLoop m_loop;
    std::optional<double> m_until;
    // The clock `m_until` was read from: a widget built before its window joins the application's theme reads
    // another clock first, whose times mean nothing on the window's.
    const FrameTicker *m_untilOn = nullptr;
};
