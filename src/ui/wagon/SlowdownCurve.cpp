/*
 * Adds up the wagon's speed over the braking run into a table of distances, then looks distances
 * up by progress. build() goes from time to progress to speed, and distance() goes back from
 * progress to time to find its place in the table.
 */
#include "ui/wagon/SlowdownCurve.h"

#include "ui/wagon/WagonMotion.h"

#include <algorithm>
#include <cmath>

const SlowdownCurve &SlowdownCurve::shared()
{
    // A function-local static is initialised exactly once even when several threads ask at the same time.
    static const SlowdownCurve curve = build();
    return curve;
}

double SlowdownCurve::progressAt(double t)
{
    return startProgress + (1.0 - startProgress) * (1.0 - std::pow(1.0 - t / runSeconds, runExponent));
}

SlowdownCurve SlowdownCurve::build()
{
    SlowdownCurve curve;
    curve.samples.reserve(sampleCount);
    curve.samples.push_back(0.0);
    const double step = 1.0 / sampleRate;
    for (int i = 0; i < sampleCount - 1; ++i) {
        const double t = i / sampleRate;
        double increment = 0.0;
        // Past 5.5 s the base of the power would be negative and the result not a number. Those
        // steps add 0, so samples from index 1320 on all equal the total.
        if (t < runSeconds) {
            const double p = progressAt(t);
            if (p < 1.0)
                increment = WagonMotion::speedAtProgress(p) * WagonMotion::fullSpeed * step;
        }
        curve.samples.push_back(curve.samples.back() + increment);
    }
    curve.total = curve.samples.back();
    return curve;
}

double SlowdownCurve::distance(double progress) const
{
    // Inverts progressAt: 0.86 is halfway through the last 0.28, which gives t of about 1.49 s.
    double t = 0.0;
    if (progress >= 1.0)
        t = runSeconds;
    else if (progress > startProgress)
        t = runSeconds * (1.0 - std::pow(1.0 - (progress - startProgress) / (1.0 - startProgress), 1.0 / runExponent));
    const double u = t * sampleRate;
    const int last = int(samples.size()) - 2;
    const int i = std::clamp(int(std::floor(u)), 0, std::max(last, 0));
    if (samples.size() < 2)
        return samples.empty() ? 0.0 : samples.front();
    return samples[i] + (samples[i + 1] - samples[i]) * (u - i);
}
