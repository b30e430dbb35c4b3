#pragma once

#include "ui/theme/FrameTicker.h"

#include <QPointer>

#include <functional>

class MotionContext;

// Continuous motion (a sweep, a stream of dots): while running it receives every frame of its context's ticker, and
// its owner draws from the frame time, which comes from the absolute clock so that every loop on screen is in step.
class FrameLoop final : public FrameClient
{
public:
    // `onFrame` runs on each frame (typically the owner's update()); `onFinish` when reduced motion comes on.
    FrameLoop(const MotionContext &context, std::function<void()> onFrame, std::function<void()> onFinish = {});
    ~FrameLoop() override;
    FrameLoop(const FrameLoop &) = delete;
    FrameLoop &operator=(const FrameLoop &) = delete;

    // Running on, it follows its context to another ticker (a widget moved to another window) and starts again there.
    void setRunning(bool running);
    bool isRunning() const { return m_ticker && m_ticker->isSubscribed(this); }
    // The clock time of the latest frame: what the owner draws.
    double time() const { return m_time; }
    // The clock time it started running at, for motion that begins where it starts.
    double startTime() const { return m_start; }
    // For a still image at a chosen moment.
    void setTime(double time) { m_time = time; }

    void frame(double now) override;
    void finishNow() override;
    void tickerGone() override { m_ticker = nullptr; }

private:
    const MotionContext &m_context;
    std::function<void()> m_onFrame;
    std::function<void()> m_onFinish;
    QPointer<FrameTicker> m_ticker;
    double m_time = 0;
    double m_start = 0;
};
