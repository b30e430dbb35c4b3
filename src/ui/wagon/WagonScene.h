#pragma once

#include <array>
#include <vector>

// The wagon scene's particles, its fireflies and the kernel of its motion blur: pure functions of the clock and the
// driver's state, so a frame can be drawn again exactly from the same inputs.
namespace WagonScene {

// One particle: its centre, in the drawing space its producer names, its radius and its opacity (0 … 1).
struct Puff
{
    double x = 0.0;
    double y = 0.0;
    double radius = 0.0;
    double opacity = 0.0;
    friend bool operator==(const Puff &, const Puff &) = default;
};

// One tap of a horizontal blur: draw the content shifted by `offset` points at `weight`.
struct BlurTap
{
    double offset = 0.0;
    double weight = 1.0;
    friend bool operator==(const BlurTap &, const BlurTap &) = default;
};

// A firefly by the cabin: its resting centre in the cabin's drawing space and the seconds added to the clock.
struct Firefly
{
    double x = 0.0;
    double y = 0.0;
    double phase = 0.0;
    friend bool operator==(const Firefly &, const Firefly &) = default;
};

inline constexpr std::array<Firefly, 6> fireflies{{
    {944, 78, 0.0},
    {956, 60, 1.7},
    {1038, 68, 0.9},
    {1030, 84, 2.6},
    {930, 86, 3.3},
    {1048, 52, 4.1},
}};

// `taps` taps spread evenly from −2.5 sigma to +2.5 sigma with Gaussian weights that add up to 1; a single tap
// (0, 1) when taps < 2 or sigma is at most 0.05.
std::vector<BlurTap> horizontalBlurKernel(double sigma, int taps);

// Five puffs of dust at road level behind a wagon whose left edge is at `wagonX`, in the scene's drawing space.
// Each drifts 30 points back and 5 up while it grows and fades; a standing wagon raises none that can be seen.
std::vector<Puff> dust(double wagonX, double speed, double time);

// Six puffs of smoke from the cabin's chimney, in the cabin's drawing space. They rise 30 points while they grow,
// swell in and fade out within the first 1/1.15 of their life, and thicken from 0.18 to full as the wagon arrives.
std::vector<Puff> smoke(double arrival, double time);

} // namespace WagonScene
