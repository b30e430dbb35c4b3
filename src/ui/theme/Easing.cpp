/*
 * Computes motion as pure functions of time: Bézier curves turn a time fraction into progress, and
 * springs give displacement and velocity at a given moment. The curve functions share one solver,
 * and the spring methods share one natural frequency, so displacement, velocity and settling time
 * describe the same motion.
 */
#include "ui/theme/Easing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Easing {

namespace {

double bezier(double p1, double p2, double s)
{
    // The end points are fixed at 0 and 1, so the first term of the cubic vanishes and the last is
    // just s cubed.
    const double u = 1.0 - s;
    return 3.0 * u * u * s * p1 + 3.0 * u * s * s * p2 + s * s * s;
}

double bezierSlope(double p1, double p2, double s)
{
    const double u = 1.0 - s;
    return 3.0 * u * u * p1 + 6.0 * u * s * (p2 - p1) + 3.0 * s * s * (1.0 - p2);
}

} // namespace

double cubicBezier(double x1, double y1, double x2, double y2, double t)
{
    // Written as a negation so that NaN also gives 0.
    if (!(t > 0.0))
        return 0.0;
    if (t >= 1.0)
        return 1.0;
    // Find the curve parameter whose x is t: Newton's method, with bisection where the slope is too flat.
    double s = t;
    // For easeOut(0.5) the first guess 0.5 has x 0.3425 and slope 1.185, so it moves to 0.633; it
    // settles near 0.626, where y is about 0.68.
    for (int i = 0; i < 8; ++i) {
        const double error = bezier(x1, x2, s) - t;
        if (std::abs(error) < 1e-7)
            return bezier(y1, y2, s);
        const double slope = bezierSlope(x1, x2, s);
        if (std::abs(slope) < 1e-6)
            break;
        s -= error / slope;
    }
    // Halving relies on x rising with s, which holds while x1 and x2 lie between 0 and 1.
    double low = 0.0, high = 1.0;
    s = t;
    for (int i = 0; i < 40; ++i) {
        const double x = bezier(x1, x2, s);
        if (std::abs(x - t) < 1e-7)
            break;
        (x < t ? low : high) = s;
        s = (low + high) / 2.0;
    }
    return bezier(y1, y2, s);
}

double easeOut(double t)
{
    return cubicBezier(0.0, 0.0, 0.58, 1.0, t);
}

double easeInOut(double t)
{
    return cubicBezier(0.42, 0.0, 0.58, 1.0, t);
}

} // namespace Easing

namespace {

double naturalFrequency(const Spring &spring)
{
    // The lower bound keeps a response of 0 from dividing by zero; 0.5 seconds gives about 12.57
    // radians per second.
    return 2.0 * std::numbers::pi / std::max(spring.response, 1e-3);
}

} // namespace

double Spring::displacement(double x0, double v0, double t) const
{
    const double w0 = naturalFrequency(*this);
    const double zeta = std::max(dampingFraction, 0.0);
    if (zeta < 1.0) {
        const double wd = w0 * std::sqrt(1.0 - zeta * zeta);
        return std::exp(-zeta * w0 * t) * (x0 * std::cos(wd * t) + (v0 + zeta * w0 * x0) / wd * std::sin(wd * t));
    }
    // Critical damping needs its own formula, since the other two would divide by zero here.
    if (zeta == 1.0)
        return (x0 + (v0 + w0 * x0) * t) * std::exp(-w0 * t);
    const double root = std::sqrt(zeta * zeta - 1.0);
    const double r1 = -w0 * (zeta - root), r2 = -w0 * (zeta + root);
    // Chosen so that at t = 0 the two decaying parts add up to x0 and their slopes to v0.
    const double c2 = (v0 - r1 * x0) / (r2 - r1);
    return (x0 - c2) * std::exp(r1 * t) + c2 * std::exp(r2 * t);
}

// The exact time derivative of displacement(), branch by branch; a change to one must be made in
// the other.
double Spring::velocity(double x0, double v0, double t) const
{
    const double w0 = naturalFrequency(*this);
    const double zeta = std::max(dampingFraction, 0.0);
    if (zeta < 1.0) {
        const double wd = w0 * std::sqrt(1.0 - zeta * zeta);
        return std::exp(-zeta * w0 * t)
               * (v0 * std::cos(wd * t) - (zeta * w0 * v0 + w0 * w0 * x0) / wd * std::sin(wd * t));
    }
    if (zeta == 1.0)
        return (v0 - w0 * (v0 + w0 * x0) * t) * std::exp(-w0 * t);
    const double root = std::sqrt(zeta * zeta - 1.0);
    const double r1 = -w0 * (zeta - root), r2 = -w0 * (zeta + root);
    const double c2 = (v0 - r1 * x0) / (r2 - r1);
    return r1 * (x0 - c2) * std::exp(r1 * t) + r2 * c2 * std::exp(r2 * t);
}

double Spring::settlingTime() const
{
    const double w0 = naturalFrequency(*this);
    // Without damping the rate would be 0 and the time infinite, hence the floor.
    const double zeta = std::max(dampingFraction, 0.05);
    // The slowest decay rate: ζω₀ below critical damping, the slower root above it.
    const double rate = zeta <= 1.0 ? zeta * w0 : w0 * (zeta - std::sqrt(zeta * zeta - 1.0));
    // Follows only the decay, not the starting velocity: the default spring has rate 0.825 × 12.57
    // = 10.37, so it settles in 6.91 / 10.37, about 0.67 seconds.
    return std::log(1000.0) / rate;
}
