#pragma once

#include "ui/theme/FrameTicker.h"

#include <QList>
#include <QObject>
#include <QPointer>

class MotionContext;
class QScrollBar;

// Moves a scroll bar to a new position over a 0.35-second ease-in-out instead of jumping there, so the eye can follow
// where the view went; with reduced motion it jumps. A new position while the view glides does not stop the glide
// under way: its own ease-in-out is added to it, so the view keeps moving without a jerk and arrives 0.35 seconds
// after the last new position, however fast they come. The user's own scrolling (the wheel, the keys, the bar) while
// it moves ends the motion where the hand put it: the view never pulls against the user.
class SmoothScroll : public QObject, private FrameClient
{
    Q_OBJECT

public:
    SmoothScroll(QScrollBar *bar, const MotionContext &context);
    ~SmoothScroll() override;

    // Scrolls to `value`, kept within the bar's range: gliding when `animated`, at once otherwise. With `reach`, a
    // glide overtaken by the new position never trails it by more than that many pixels: what the view follows stays
    // in view when new positions come faster than the view can glide.
    void scrollTo(int value, bool animated, int reach = -1);
    bool isMoving() const { return !m_glides.isEmpty(); }
    // Where the glides are heading.
    int target() const { return m_target; }

    static constexpr double seconds = 0.35;

private:
    // One glide's share: the view is `distance` short of the target when it starts, nothing once it ends.
    struct Glide
    {
        double distance;
        double start;
    };

    void frame(double now) override;
    void finishNow() override;
    void tickerGone() override;
    // How far the view is short of the target now.
    double shortfall(double now) const;
    void stop();
    void apply(double position);

    QPointer<QScrollBar> m_bar;
    const MotionContext &m_context;
    QPointer<FrameTicker> m_ticker;
    QList<Glide> m_glides;
    int m_target = 0;
    bool m_applying = false;
};
