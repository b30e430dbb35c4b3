/*
 * Hands the amount both a spring and a 0.1 second fade; MotionValue chooses between them.
 */
#include "ui/theme/HoverLift.h"

#include "ui/theme/MotionTuning.h"
#include "ui/theme/MotionValue.h"

void HoverLift::follow(MotionValue &amount, bool hovering)
{
    amount.springOrFade(hovering ? 1.0 : 0.0, MotionCurve::springy(MotionTuning::hover), MotionCurve::easeOut(0.1));
}
