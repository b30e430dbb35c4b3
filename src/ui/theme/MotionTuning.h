#pragma once

#include "ui/theme/MotionCurve.h"

// The tunings of Orvel's motion, named after what moves with them. Things that answer the same kind of event share
// one, so that a list and a grid, or two stages, move alike; a new motion picks the name that fits before it types
// a number of its own.
namespace MotionTuning {

// A panel answering the user: a stage turning active pulses, a stage under a dragged folder grows.
inline constexpr Spring pulse{0.3, 0.65};
// Something arriving on a lively spring: a card's row as its card mounts.
inline constexpr Spring arrival{0.45, 0.65};
// Content settling into place without a bounce to speak of: an entrance of entries one after another, a prompt
// sliding in.
inline constexpr Spring entrance{0.45, 0.85};
// A panel sliding in or out of a column, critically damped: it never overshoots its place.
inline constexpr Spring slide{0.4, 1.0};
// The new shape of a folder layout after its template changed.
inline constexpr Spring relayout{0.35, 0.8};
// Small pieces coming and going in quick succession: chips, a readout's rolling digits.
inline constexpr Spring quick{0.2, 0.85};
// A setting's consequences following a switch the user flipped.
inline constexpr Spring toggle{0.25, 0.85};
// Changing text whose digits roll.
inline constexpr Spring textRoll{0.5, 0.85};
// The lift under the pointer.
inline constexpr Spring hover{0.25, 0.7};
// A selection badge popping onto a swatch.
inline constexpr Spring badge{0.3, 0.7};
// A file's status changing, its check springing in: the list and the grid show the same event the same way.
inline constexpr Spring status{0.4, 0.45};
// A symbol's bounce settling back.
inline constexpr Spring bounce{0.35, 0.45};
// A check mark's disc popping to size.
inline constexpr Spring checkPop{0.35, 0.55};

// A change of state that moves in place: a stage's border and badge.
inline constexpr MotionCurve stateChange = MotionCurve::easeInOut(0.35);
// What a spring of something coming or going becomes with reduced motion: a short fade where it stands.
inline constexpr MotionCurve reducedFade = MotionCurve::easeInOut(0.2);
// A symbol giving way to another: the old one shrinks and fades as the new one grows in.
inline constexpr MotionCurve symbolReplace = MotionCurve::easeInOut(0.3);

} // namespace MotionTuning
