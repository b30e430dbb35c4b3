/*
 * Produces the next driver and the frame to paint from the previous driver and the strip's inputs,
 * leaving the driver passed in unchanged.
 */
#include "ui/wagon/WagonFrame.h"

#include "ui/wagon/WagonMotion.h"

using WagonMotion::clamp01;

WagonDriver startingDriver(const WagonStripInput &input)
{
    return WagonDriver(input.arrived ? 1.0 : input.progress);
}

WagonStripStep stepStrip(const WagonDriver &driver, const WagonStripInput &input, double time)
{
    WagonStripStep step{driver, {}};
    WagonDriver &next = step.driver;
    if (input.reduceMotion) {
        next.progress = input.arrived ? 1.0 : clamp01(input.progress);
        next.arrival = input.arrived ? 1.0 : 0.0;
        next.speed = 0.0;
        // Forgetting the clock and offset makes the first animated frame afterwards start with a
        // step of 0 instead of a jump. The distance is kept, so the scenery stays where it was.
        next.lastTime.reset();
        next.lastOrvelOffset.reset();
    } else {
        next = advance(next, time, input.progress, input.arrived, input.stopped);
    }
    step.frame = WagonFrame{
        next.progress,
        next.distance,
        input.reduceMotion ? 0.0 : next.speed,
        WagonMotion::smoothstep(next.arrival),
        input.reduceMotion ? 0.0 : time,
        !input.reduceMotion,
    };
    return step;
}
