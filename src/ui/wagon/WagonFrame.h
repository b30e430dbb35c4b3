#pragma once

#include "ui/wagon/WagonDriver.h"

// What the painter needs for one frame of the wagon scene.
struct WagonFrame
{
    double progress = 0.0; // the driver's displayed progress
    double distance = 0.0; // points travelled
    double speed = 0.0;    // fraction of full speed
    double arrival = 0.0;  // the driver's arrival through smoothstep, 0 … 1
    double time = 0.0;     // the frame's clock, in seconds
    bool animated = true;  // false with reduced motion: no particles, no bobbing

    friend bool operator==(const WagonFrame &, const WagonFrame &) = default;
};

// What the offload bar tells the strip.
struct WagonStripInput
{
    double progress = 0.0;     // the offload's progress; clamped where used
    bool arrived = false;      // the offload reached its end: drive up to the cabin, then arrive
    bool stopped = false;      // the offload stopped without arriving: coast to a halt where it is
    bool reduceMotion = false; // draw the state the inputs describe at once, standing, without particles (a strip
                               // takes it from its theme)

    friend bool operator==(const WagonStripInput &, const WagonStripInput &) = default;
};

// One step of the strip: the driver after the frame and the frame to draw.
struct WagonStripStep
{
    WagonDriver driver;
    WagonFrame frame;

    friend bool operator==(const WagonStripStep &, const WagonStripStep &) = default;
};

// The driver a new strip starts with: already at the cabin when created arrived, else at the current progress, so a
// strip shown mid-offload does not drive up from the start.
WagonDriver startingDriver(const WagonStripInput &input);

// One frame at clock `time`. With reduced motion the driver is set to the state the inputs describe, standing, and
// the frame's speed and time are 0; otherwise the driver advances.
WagonStripStep stepStrip(const WagonDriver &driver, const WagonStripInput &input, double time);
