/*
 * Derives every particle from its index and the clock by closed formulas, so nothing is kept
 * between frames. Both puff functions turn index and time into a life fraction through fraction()
 * and scale position, size and opacity by it; the blur kernel stands apart.
 */
#include "ui/wagon/WagonScene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The fractional part, keeping the sign of x.
double fraction(double x)
{
    return x - std::trunc(x);
}

} // namespace

std::vector<WagonScene::BlurTap> WagonScene::horizontalBlurKernel(double sigma, int taps)
{
    // Written as a negation so that a NaN sigma also ends here.
    if (taps < 2 || !(sigma > 0.05))
        return {BlurTap{0.0, 1.0}};
    std::vector<BlurTap> kernel;
    kernel.reserve(std::size_t(taps));
    const double half = (taps - 1) * 0.5;
    // For sigma 2 and 5 taps, half is 2 and step 2.5, giving offsets −5, −2.5, 0, 2.5 and 5.
    const double step = 2.5 * sigma / half;
    double sum = 0.0;
    for (int i = 0; i < taps; ++i) {
        const double offset = (i - half) * step;
        const double weight = std::exp(-offset * offset / (2.0 * sigma * sigma));
        kernel.push_back({offset, weight});
        sum += weight;
    }
    for (BlurTap &tap : kernel)
        tap.weight /= sum;
    return kernel;
}

std::vector<WagonScene::Puff> WagonScene::dust(double wagonX, double speed, double time)
{
    std::vector<Puff> puffs;
    puffs.reserve(5);
    for (int i = 0; i < 5; ++i) {
        // The fifths stagger the puffs over a life of 1/0.9 s: at time 1, puff 1 has 1.1, so f is
        // 0.1.
        const double f = fraction(i / 5.0 + 0.9 * time);
        puffs.push_back({wagonX + 12.0 - 30.0 * f, 95.0 - 5.0 * f, 2.5 + 6.0 * f, (1.0 - f) * 0.26 * speed});
    }
    return puffs;
}

std::vector<WagonScene::Puff> WagonScene::smoke(double arrival, double time)
{
    std::vector<Puff> puffs;
    puffs.reserve(6);
    // Runs from 0.0756 at arrival 0 to 0.42 at arrival 1.
    const double strength = (0.18 + (1.0 - 0.18) * arrival) * 0.42;
    for (int i = 0; i < 6; ++i) {
        const double f = fraction(i / 6.0 + 0.28 * time);
        const double wobble = std::sin(6.0 * f + i);
        // sin(π) is not exactly 0 in floating point; a puff past its visible life must be exactly invisible.
        const double life = std::min(1.15 * f, 1.0);
        const double fade = life >= 1.0 ? 0.0 : std::sin(life * std::numbers::pi);
        puffs.push_back({1012.7 - 9.0 * f + 1.6 * wobble, 37.0 - 30.0 * f, 1.6 + 5.5 * f, fade * strength});
    }
    return puffs;
}
