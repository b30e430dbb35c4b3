#pragma once

#include "ui/theme/FrameTicker.h"
#include "ui/theme/MotionCurve.h"

#include <QPointer>

#include <functional>

class MotionContext;

// One animated number of a widget (an opacity, a width, a scale). It changes only on the ticker's frames, never in a
// paint event: paint code reads value(). With reduced motion every animation lands on its target at once.
class MotionValue final : public FrameClient
{
public:
    // `changed` runs after every change of the value (typically the owner's update()).
    MotionValue(const MotionContext &context, std::function<void()> changed, double initial = 0);
    ~MotionValue() override;
    MotionValue(const MotionValue &) = delete;
    MotionValue &operator=(const MotionValue &) = delete;

    double value() const { return m_value; }
    // Where the value is heading (its value when it is at rest).
    double target() const { return m_target; }
    bool isAnimating() const { return m_ticker && m_ticker->isSubscribed(this); }

    // Jumps to `value`, ending any animation without calling its completion.
    void set(double value);
    // Moves from the current value to `target` along `curve`; `done` runs once it arrives (at once with reduced
    // motion). A spring keeps the velocity of the motion it interrupts.
    void animate(double target, const MotionCurve &curve, std::function<void()> done = {});
    // `animate`, or `set` when `animated` is false.
    void moveTo(double target, bool animated, const MotionCurve &curve);
    // Like `animate`, but it runs even with reduced motion: a change of opacity moves nothing on screen.
    void fade(double target, const MotionCurve &curve, std::function<void()> done = {});
    // For something that comes and goes: `spring` while motion is allowed; with reduced motion the short `fade`
    // that stands in for it, so that it still appears and disappears gently without moving.
    void springOrFade(double target, const MotionCurve &spring, const MotionCurve &fade,
                      std::function<void()> done = {});

    void frame(double now) override;
    void finishNow() override;
    void tickerGone() override;

private:
    void start(double target, const MotionCurve &curve, std::function<void()> done);
    double velocityAt(double now) const;
    void stop();
    void arrive();

    const MotionContext &m_context;
    std::function<void()> m_changed;
    double m_value;
    double m_target;
    double m_from = 0;
    double m_startVelocity = 0;
    double m_start = 0;
    MotionCurve m_curve;
    std::function<void()> m_done;
    QPointer<FrameTicker> m_ticker;
};
