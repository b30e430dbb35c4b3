#pragma once

#include "ui/theme/MotionCurve.h"
#include "ui/theme/MotionValue.h"
#include "ui/theme/ThemeWatcher.h"

#include <QPixmap>
#include <QWidget>

#include <functional>

// Lets a change that reshapes a whole area show as motion rather than a jump: the area's look from before the change
// lies over it and fades away along a curve while the new look shows through. With reduced motion the change simply
// happens. The overlay takes no clicks and is hidden whenever it is not fading.
class Crossfade : public QWidget
{
    Q_OBJECT

public:
    // Covers `area`, lying over the area's other children.
    explicit Crossfade(QWidget *area);

    // Makes `change` and fades from the look before it to the look after it along `curve`.
    void play(const std::function<void()> &change, const MotionCurve &curve);
    // How much of the look before the change still shows: 1 when the change has just happened, 0 once it has faded.
    double oldLook() const { return m_amount.value(); }
    bool isFading() const { return m_amount.isAnimating(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_area;
    ThemeWatcher m_motion;
    MotionValue m_amount;
    QPixmap m_before;
};
