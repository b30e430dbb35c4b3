/*
 * Moves the wagon's state on by one frame, in a fixed order: time step, displayed progress, cabin
 * offset, speed, distance, arrival. Each step uses the result of those before it, and the time and
 * offset kept in the driver serve the next frame.
 */
#include "ui/wagon/WagonDriver.h"

#include "ui/wagon/SlowdownCurve.h"
#include "ui/wagon/WagonMotion.h"

#include <algorithm>
#include <cmath>
#include <limits>

using WagonMotion::clamp01;
using WagonMotion::fullSpeed;
using WagonMotion::smoothstep;

WagonDriver::WagonDriver(double initialProgress)
    : progress(clamp01(initialProgress))
{
}

double WagonDriving::cabinOffset(double progress)
{
    if (progress >= 1.0)
        return 0.0;
    if (progress <= SlowdownCurve::startProgress)
        return std::numeric_limits<double>::infinity();
    const SlowdownCurve &curve = SlowdownCurve::shared();
    return std::max(curve.total - curve.distance(progress), 0.0);
}

WagonDriver advance(WagonDriver driver, double time, double target, bool arrived, bool stopped)
{
    using namespace WagonDriving;

    double dt = 0.0;
    // The first frame, or a clock that ran backwards, gives a step of 0; a pause of half a second
    // counts as 1/15 s.
    if (driver.lastTime && time >= *driver.lastTime)
        dt = std::min(time - *driver.lastTime, maxStep);
    driver.lastTime = time;

    const double goal = clamp01(arrived ? 1.0 : target);
    if (goal > driver.progress) {
        const double eased = driver.progress + (goal - driver.progress) * (1.0 - std::exp(-dt / progressEasing));
        driver.progress = goal - eased < progressSnap ? goal : eased;
    }

    const double offset = cabinOffset(driver.progress);
    double baseSpeed = driver.progress >= 1.0 ? 0.0 : WagonMotion::speedAtProgress(driver.progress);
    // Needs two finite offsets, so the first frame of the braking run still uses the modelled
    // speed.
    if (std::isfinite(offset) && driver.lastOrvelOffset && std::isfinite(*driver.lastOrvelOffset) && dt > 0.0) {
        const double approach = std::min(std::max(*driver.lastOrvelOffset - offset, 0.0) / dt / fullSpeed, 1.0);
        // The weight is 0 from 400 points out, one half at 275 and 1 from 150 inwards.
        const double w = 1.0 - smoothstep((offset - matchNear) / matchSpan);
        baseSpeed += (approach - baseSpeed) * w;
    }
    driver.lastOrvelOffset = offset;

    const double targetSpeed = stopped || driver.progress >= 1.0 ? 0.0 : baseSpeed;
    double speed = driver.speed + (targetSpeed - driver.speed) * (1.0 - std::exp(-speedRate * dt));
    // The easing alone would only approach zero and never reach it.
    if (targetSpeed == 0.0 && speed < speedStop)
        speed = 0.0;
    driver.speed = speed;
    driver.distance += driver.speed * fullSpeed * dt;

    if (arrived && driver.progress >= 1.0)
        driver.arrival = std::min(driver.arrival + dt / arrivalSeconds, 1.0);
    return driver;
}
