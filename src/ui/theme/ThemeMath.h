#pragma once

#include "ui/theme/ThemeColor.h"

// The two colour operations every derived theme colour is made of. Each channel is computed as a real number and
// rounded to the nearest whole number, halves away from zero (127.5 becomes 128), as the palettes were designed with.
namespace ThemeMath {

// a + (b − a) × t per channel; t from 0 to 1 keeps every channel within 0 to 255.
Rgb mix(Rgb a, Rgb b, double t);
// The colour at t along evenly spread stops: the first at 0, the last at 1; t is clamped, and a t that is not a
// number counts as 0. No stops give black, one stop gives itself.
Rgb sweep(const RgbList &stops, double t);

// The contrast ratio of two colours, 1 to 21, from their relative luminance (as the readability guidelines measure it).
double contrast(Rgb a, Rgb b);
// `colour` mixed towards `toward` in steps of 1 % until it reads at `ratio` against `against`: itself when it already
// does, `toward` when nothing short of it does.
Rgb until(Rgb colour, Rgb toward, Rgb against, double ratio);

constexpr Rgb white = 0xFFFFFF;
constexpr Rgb black = 0x000000;

} // namespace ThemeMath
