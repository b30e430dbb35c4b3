#pragma once

#include <vector>

// How far the wagon still drives once an offload nears its end. The last 28% of progress is modelled as a braking
// run of 5.5 s (progress easing in as 1 − (1 − t/5.5)^2.2) during which the wagon holds full speed up to 85% and then
// slows smoothly to a stop; the distance driven along that run is sampled 240 times a second once, so each frame's
// lookup is a constant-time interpolation.
struct SlowdownCurve
{
    static constexpr double startProgress = 0.72;  // where the braking run begins
    static constexpr double runSeconds = 5.5;      // its length at the modelled pace
    static constexpr double runExponent = 2.2;     // how sharply progress eases in
    static constexpr double sampleRate = 240.0;    // samples per second of the run
    static constexpr int sampleCount = 1347;       // 1,346 steps and the 0 they start from

    std::vector<double> samples; // distance driven, in points, every 1/240 s of the run; the first is 0
    double total = 0.0;          // the whole distance of the run: the last sample

    // The one curve of the process, built on first use from whichever thread needs it first.
    static const SlowdownCurve &shared();

    // Builds the curve from the model; shared() keeps the result.
    static SlowdownCurve build();

    // The distance driven since the run began when progress reaches `progress`: 0 at or below 0.72, `total` at or
    // above 1, continuous and never decreasing in between.
    double distance(double progress) const;

    // The progress the run has reached t seconds after it began.
    static double progressAt(double t);

    friend bool operator==(const SlowdownCurve &, const SlowdownCurve &) = default;
};
