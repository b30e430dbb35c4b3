#pragma once

#include "ui/theme/MotionCurve.h"
#include "ui/theme/MotionValue.h"
#include "ui/theme/Snapshot.h"

#include <functional>

class MotionContext;

// Lets a change that reshapes a whole area show as motion rather than a jump: the area's look from before the change
// lies over it and fades away along a curve while the new look shows through. With reduced motion the change simply
// happens. The overlay takes no clicks and is hidden whenever it is not fading.
class Crossfade : public Snapshot
{
    Q_OBJECT

public:
    // Covers `area`, lying over the area's other children; it moves on `context`'s frames.
    Crossfade(QWidget *area, const MotionContext &context);

    // Makes `change` and fades from the look before it to the look after it along `curve`.
    void play(const std::function<void()> &change, const MotionCurve &curve);
    // How much of the look before the change still shows: 1 when the change has just happened, 0 once it has faded.
    double oldLook() const { return m_amount.value(); }
    bool isFading() const { return m_amount.isAnimating(); }

private:
    QWidget *m_area;
    const MotionContext &m_context;
    MotionValue m_amount;
};
