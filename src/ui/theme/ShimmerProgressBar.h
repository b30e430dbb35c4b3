#pragma once

#include "ui/theme/FrameLoop.h"
#include "ui/theme/MotionValue.h"
#include "ui/theme/ThemeWatcher.h"

#include <QWidget>

// A thin capsule progress bar in the theme's progress gradient. While asked to shimmer, a soft white highlight sweeps
// across the fill once every 1.6 seconds (not with reduced motion or a plain theme). 7 points high, as wide as its
// layout gives it; changes of the fill glide with a 0.4-second ease-out.
class ShimmerProgressBar : public QWidget
{
    Q_OBJECT

public:
    explicit ShimmerProgressBar(QWidget *parent = nullptr);

    double fraction() const { return m_fraction; }
    void setFraction(double fraction);
    bool shimmering() const { return m_shimmering; }
    void setShimmering(bool on);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int barHeight = 7;
    static constexpr double sweepPeriod = 1.6;

    // The width of the fill for a fraction on a bar of `width` and `height`: nothing for no progress (or a fraction
    // that is not a number), else at least as wide as the bar is high so that its end is always a full half circle.
    static double fillWidth(double fraction, double width, double height);
    // The width of the highlight band over a fill: 35 % of it, within 40 to 120 points.
    static double bandWidth(double fillWidth);
    // Where the band's leading edge lies at clock time `time`, from the fill's leading edge.
    static double bandOffset(double time, double fillWidth);

    // The sweep is running (it costs a frame of work only then).
    bool isSweeping() const { return m_sweep.isRunning(); }
    double displayedFillWidth() const { return m_fill.value(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void retarget();
    void updateSweep();
    bool sweepWanted() const;

    ThemeWatcher m_theme;
    MotionValue m_fill;
    FrameLoop m_sweep;
    double m_fraction = 0;
    bool m_shimmering = false;
    bool m_appeared = false;
};
