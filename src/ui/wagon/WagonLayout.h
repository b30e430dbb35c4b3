#pragma once

#include <optional>
#include <vector>

// Where things stand in the wagon scene, in points of its drawing space (112 tall, as wide as the canvas).
namespace WagonLayout {

inline constexpr double sceneWidth = 1060.0; // the width the cabin's artwork is laid out for
inline constexpr double cabinShownWithin = 200.0; // the cabin slides in over the last this many points

// The wagon's left edge: 18 at progress 0, width − 218 at progress 1, linear in between.
double wagonX(double progress, double width);

// How far right of its resting place the cabin is drawn; none while more than 200 points of the slowdown remain.
std::optional<double> cabinOffset(double progress);

// The scroll offset of a band: (k × distance) modulo period, made non-negative; always within 0 … period.
double scrollOffset(double k, double period, double distance);

// The left edges of the tiles of a band: first, first + step, … while below width; none for a width of 0 or less.
std::vector<double> tiles(double first, double step, double width);

// The wheels' angle in radians for a distance travelled: they roll 6.6 points per radian.
double wheelAngle(double distance);

// How far the cabin's window in the foreground pines is open, 0 … 1: from progress 0.93 on.
double clearPinesOpacity(double progress);

} // namespace WagonLayout
