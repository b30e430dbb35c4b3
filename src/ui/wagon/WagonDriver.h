#pragma once

#include <optional>

// The wagon's state as the strip shows it, moved on once per frame by advance(). The displayed progress only rises
// and eases towards the real one; the speed follows the progress and, in the last 400 points before the cabin, how
// fast the cabin really approaches, so the wagon pulls up at the cabin rather than overshooting or crawling.
struct WagonDriver
{
    double progress = 0.0; // displayed progress, 0 … 1; never lowered
    double distance = 0.0; // points travelled: scrolls the scenery, the road dashes and the wheels; only grows
    double arrival = 0.0;  // 0 until the wagon has arrived, then rising to 1 over 1.4 s
    double speed = 0.0;    // fraction of full speed, 0 … 1
    std::optional<double> lastTime;        // clock of the previous frame, in seconds
    std::optional<double> lastOrvelOffset; // the cabin's distance ahead at the previous frame; infinite while not due

    WagonDriver() = default;
    // A driver that starts showing `initialProgress` (clamped to 0 … 1), standing.
    explicit WagonDriver(double initialProgress);

    friend bool operator==(const WagonDriver &, const WagonDriver &) = default;
};

namespace WagonDriving {

inline constexpr double maxStep = 1.0 / 15.0;   // a longer pause between frames counts as this long
inline constexpr double progressEasing = 0.45;  // time constant of the displayed progress, in seconds
inline constexpr double progressSnap = 0.0005;  // closer than this, the displayed progress takes the target
inline constexpr double speedRate = 4.0;        // how fast the speed follows its target, per second
inline constexpr double speedStop = 0.001;      // below this a stopping wagon stands
inline constexpr double arrivalSeconds = 1.4;   // the arrival's length
inline constexpr double matchNear = 150.0;      // within this many points the speed is wholly the cabin's approach
inline constexpr double matchSpan = 250.0;      // and from this much farther out it starts to follow it

// The cabin's remaining distance ahead of the wagon at a displayed progress: 0 at 1, infinite (not yet due) at or
// below 0.72, otherwise what is left of the slowdown curve.
double cabinOffset(double progress);

} // namespace WagonDriving

// One frame: `time` is the frame's clock in seconds, `target` the real progress; `arrived` drives the wagon to the
// cabin and starts the arrival, `stopped` lets it coast to a halt where it is.
WagonDriver advance(WagonDriver driver, double time, double target, bool arrived, bool stopped);
