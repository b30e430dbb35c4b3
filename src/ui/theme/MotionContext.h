#pragma once

class FrameTicker;

// Where an animated value finds its frames and whether it may move at all.
class MotionContext
{
public:
    virtual ~MotionContext() = default;
    virtual FrameTicker *ticker() const = 0;
    // The desktop asks for reduced motion: every animation lands on its final state at once.
    virtual bool reduceMotion() const = 0;
};
