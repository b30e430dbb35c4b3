#pragma once

#include "ui/theme/MotionValue.h"
#include "ui/theme/ThemeWatcher.h"

#include <QColor>
#include <QWidget>

// A ring that widens and fades while eight short particles fly out from its centre: played once, 0.1 seconds after
// the burst comes on screen, over 0.75 seconds; then nothing of it is visible. To play it again, show a new one.
// Its design frame is 34 points square, but it flies beyond that, so the widget is `extent` points square with the
// frame at its centre: centre it on what it celebrates. It never takes clicks. Callers leave it out with reduced
// motion; should reduced motion come on while it plays, it ends at once.
class CompletionBurst : public QWidget
{
    Q_OBJECT

public:
    explicit CompletionBurst(const QColor &color, QWidget *parent = nullptr);

    static constexpr int frameSize = 34;
    static constexpr int extent = 80;

    // Every property of the burst at progress 0 (the starting pose) to 1 (the final, invisible one).
    struct Pose
    {
        double ringOpacity;
        double ringWidth;
        double ringScale;
        double particleLength;
        double particleDistance;
        double particleOpacity;
        friend bool operator==(const Pose &, const Pose &) = default;
    };
    static Pose pose(double progress);
    // The angle of particle i, clockwise from straight up, in degrees.
    static double particleAngle(int index) { return index * 45.0 + 22.5; }

    double progress() const { return m_fired.value(); }
    bool hasFired() const { return m_started; }
    QSize sizeHint() const override { return {extent, extent}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    ThemeWatcher m_theme;
    MotionValue m_fired;
    QColor m_color;
    bool m_started = false;
};
