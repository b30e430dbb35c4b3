#include "ui/theme/HoverLift.h"

#include "ui/theme/MotionValue.h"

void HoverLift::follow(MotionValue &amount, bool hovering, bool reduceMotion)
{
    const double target = hovering ? 1.0 : 0.0;
    if (reduceMotion)
        amount.fade(target, MotionCurve::easeOut(0.1));
    else
        amount.animate(target, MotionCurve::springy(0.25, 0.7));
}
