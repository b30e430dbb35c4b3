#pragma once

#include <algorithm>

// The numbers and easing shapes that the wagon's driver, particles and painter share.
namespace WagonMotion {

inline constexpr double fullSpeed = 330.0;    // points a second at speed 1
inline constexpr double sceneHeight = 112.0;  // the scene's fixed drawing space is this tall, in points
inline constexpr double brakeFrom = 0.85;     // progress where the wagon starts to slow

inline double clamp01(double x)
{
    return std::clamp(x, 0.0, 1.0);
}

// s² × (3 − 2s) with s = x clamped to 0 … 1.
inline double smoothstep(double x)
{
    const double s = clamp01(x);
    return s * s * (3.0 - 2.0 * s);
}

// The wagon's speed, as a fraction of full speed, that belongs to a progress: full up to 0.85, then falling smoothly
// to 0 at 1.
inline double speedAtProgress(double progress)
{
    return 1.0 - smoothstep((progress - brakeFrom) / (1.0 - brakeFrom));
}

} // namespace WagonMotion
