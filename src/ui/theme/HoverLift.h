#pragma once

class MotionValue;

// How a card or tile answers the pointer: while the pointer is over it, a faint tint with rounded corners shows behind
// it, and it grows by 1.5 % on a spring. With reduced motion only the tint shows, fading in 0.1 seconds. The views
// that draw such items keep one lift per item (HoverLifts) and move each as follow() says.
namespace HoverLift {

inline constexpr double liftScale = 1.015;
// The tint's opacity when fully lifted.
inline constexpr double tintStrength = 0.05;
// Moves a lift's amount (0 at rest, 1 lifted) towards the pointer's state: a spring, or with reduced motion a tenth of
// a second's fade of the tint alone.
void follow(MotionValue &amount, bool hovering);

} // namespace HoverLift
