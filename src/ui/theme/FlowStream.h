#pragma once

#include "ui/theme/FrameLoop.h"
#include "ui/theme/ThemeWatcher.h"

#include <QPointF>
#include <QWidget>

// A strip of small dots drifting left to right in an endless loop; each grows and brightens towards the middle and
// takes the colour of the theme's progress gradient at its place. It moves only while it is on screen. It does not
// read reduced motion itself: whoever shows it leaves it out then.
class FlowStream : public QWidget
{
    Q_OBJECT

public:
    explicit FlowStream(QWidget *parent = nullptr);

    int dotCount() const { return m_dotCount; }
    void setDotCount(int count);
    double period() const { return m_period; }
    void setPeriod(double seconds);
    // An extra opacity over every dot, for fading the whole stream in and out.
    void setOpacity(double opacity);

    struct Dot
    {
        QPointF center;
        double radius = 0;
        double opacity = 0;
        double phase = 0; // 0 at the left edge, just under 1 at the right
    };
    // Dot `index` of `count` on a strip of `size` at clock time `time`. A count below 1 or a period that is not a
    // positive number draws no dots at all.
    static Dot dot(int index, int count, double time, double period, const QSizeF &size);
    static Rgb dotColor(const ResolvedTheme &theme, double phase);

    bool isFlowing() const { return m_loop.isRunning(); }
    // Draws the dots at this clock time rather than the ticker's (for still renders).
    void showTime(double time);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool draws() const;
    void updateLoop();

    ThemeWatcher m_theme;
    FrameLoop m_loop;
    int m_dotCount = 4;
    double m_period = 1.1;
    double m_opacity = 1;
};
