#pragma once

// The timing curves of Orvel's motion. Pure functions of time, so that every animation can be checked at any moment
// without running it.
namespace Easing {

// A CSS-style cubic Bézier timing curve through (0, 0), (x1, y1), (x2, y2), (1, 1): progress at time fraction t.
double cubicBezier(double x1, double y1, double x2, double y2, double t);
// Starts fast and slows to a stop: the curve of most one-shot motion.
double easeOut(double t);
// Starts and ends slowly: state changes that move in place.
double easeInOut(double t);

} // namespace Easing

// A damped spring described the way designers tune one: `response` is the period of the undamped oscillation in
// seconds (how quick it feels), `dampingFraction` how much of the overshoot is damped (1 never overshoots, lower
// values bounce a little). It moves a displacement from the target towards 0, keeping any velocity it starts with.
struct Spring
{
    double response = 0.5;
    double dampingFraction = 0.825;

    // Displacement from the target and its velocity after t seconds, from displacement x0 and velocity v0.
    double displacement(double x0, double v0, double t) const;
    double velocity(double x0, double v0, double t) const;
    // When the motion has died down to a thousandth of where it started: the animation ends there.
    double settlingTime() const;
};
