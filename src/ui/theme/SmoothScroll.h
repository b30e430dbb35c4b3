#pragma once

#include "ui/theme/MotionValue.h"

#include <QObject>
#include <QPointer>

class MotionContext;
class QScrollBar;

// Moves a scroll bar to a new position over a 0.35-second ease-in-out instead of jumping there, so the eye can follow
// where the view went; with reduced motion it jumps. The user's own scrolling (the wheel, the keys, the bar) while it
// moves ends the motion where the hand put it: the view never pulls against the user.
class SmoothScroll : public QObject
{
    Q_OBJECT

public:
    SmoothScroll(QScrollBar *bar, const MotionContext &context);

    // Scrolls to `value`, kept within the bar's range: gliding when `animated`, at once otherwise.
    void scrollTo(int value, bool animated);
    bool isMoving() const { return m_position.isAnimating(); }

    static constexpr double seconds = 0.35;

private:
    void apply();

    QPointer<QScrollBar> m_bar;
    MotionValue m_position;
    bool m_applying = false;
};
