/*
 * Stateless functions that turn progress and distance travelled into positions, angles and
 * opacities for the scene. A scrolling band takes its offset from scrollOffset, and the negated
 * offset becomes the first edge given to tiles, so the row starts at or left of the canvas's edge.
 */
#include "ui/wagon/WagonLayout.h"

#include "ui/wagon/SlowdownCurve.h"
#include "ui/wagon/WagonMotion.h"

#include <cmath>
#include <numbers>

double WagonLayout::wagonX(double progress, double width)
{
    return 18.0 + (width - 218.0 - 18.0) * WagonMotion::clamp01(progress);
}

std::optional<double> WagonLayout::cabinOffset(double progress)
{
    if (progress >= 1.0)
        return 0.0;
    if (progress <= SlowdownCurve::startProgress)
        return std::nullopt;
    const SlowdownCurve &curve = SlowdownCurve::shared();
    const double remaining = curve.total - curve.distance(progress);
    if (remaining > cabinShownWithin)
        return std::nullopt;
    return std::max(remaining, 0.0);
}

double WagonLayout::scrollOffset(double k, double period, double distance)
{
    // fmod keeps the sign of its first argument: −30 with a period of 1,060 stays −30 and is then
    // lifted to 1,030.
    double o = std::fmod(k * distance, period);
    if (o < 0.0)
        o += period;
    // A remainder a hair below zero comes back as the period itself; the tiles must still start at or left of 0.
    if (o >= period)
        o = 0.0;
    return o;
}

std::vector<double> WagonLayout::tiles(double first, double step, double width)
{
    std::vector<double> xs;
    // Written as a negation so that NaN is refused too; with a step of 0 the loop would never
    // reach width.
    if (!(step > 0.0))
        return xs;
    for (double x = first; x < width; x += step)
        xs.push_back(x);
    return xs;
}

double WagonLayout::wheelAngle(double distance)
{
    double degrees = std::fmod(distance / 6.6 * 57.3, 360.0);
    if (degrees < 0.0)
        degrees += 360.0;
    return degrees * std::numbers::pi / 180.0;
}

double WagonLayout::clearPinesOpacity(double progress)
{
    return WagonMotion::smoothstep((progress - 0.93) / (1.0 - 0.93));
}
