#pragma once

#include "ui/theme/FrameLoop.h"
#include "ui/theme/ThemeWatcher.h"
#include "ui/wagon/WagonFrame.h"
#include "ui/wagon/WagonPaintCache.h"
#include "ui/wagon/WagonPalette.h"

#include <QPointer>
#include <QWidget>

class QWindow;

// The offload bar's band that shows an offload as a journey: a wagon drives along a road while files are copied,
// slows as the copy nears its end and pulls up at a cabin whose windows light up when the last file is verified.
// It is 112 points tall and as wide as it is given. It moves on the theme's clock: it redraws on every frame of the
// theme's ticker while the wagon is on its way, 30 times a second once it has arrived or stopped, and not at all while
// it cannot be seen or when motion is reduced; then it shows the state its inputs describe at once. The clock counts
// from 1 January 2001 and never jumps with the system's, so the particles' phases neither restart when a strip is made
// again nor leap when the time of day is set.
class WagonStrip : public QWidget
{
    Q_OBJECT

public:
    explicit WagonStrip(const WagonStripInput &input = {}, QWidget *parent = nullptr);
    ~WagonStrip() override;

    // The offload's progress and whether it arrived or stopped. The wagon keeps its place: a lower progress than the
    // one shown does not drive it back. Reduced motion is the theme's, whatever the input says, so the strip stands
    // still exactly when every other motion does.
    void setInput(const WagonStripInput &input);
    const WagonStripInput &input() const { return m_input; }

    void setWagonPalette(const WagonPalette &palette);

    bool isAnimating() const { return m_loop.isRunning(); }
    // The milliseconds between two redraws it asks for now.
    int frameInterval() const;
    const WagonFrame &lastFrame() const { return m_frame; }
    const WagonDriver &driver() const { return m_driver; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int stripHeight = 112;
    static constexpr double cornerRadius = 16.0; // the bottom corners; the top ones are square
    static constexpr int slowInterval = 33;      // 30 frames a second once the wagon has arrived or stopped

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // `input` with the theme's reduced motion.
    WagonStripInput withTheme(WagonStripInput input) const;
    void followTheme();
    void watchWindow();
    bool windowVisible() const;
    void updateLoop();
    void frame();
    bool slow() const { return m_driver.arrival >= 1.0 || m_input.stopped; }
    // Seconds on the theme's clock.
    double now() const;
    void roundBottomCorners(QImage &frame, double scale);

    WagonStripInput m_input;
    WagonDriver m_driver;
    WagonFrame m_frame;
    WagonPalette m_palette;
    WagonPaintCache m_cache;
    QImage m_cornerMask;     // the bottom-right corner
    QImage m_cornerMaskLeft; // and the bottom-left one
    double m_cornerMaskScale = 0.0;
    ThemeWatcher m_theme;
    FrameLoop m_loop;
    double m_lastRedraw = 0; // the clock time of the latest redraw the loop asked for
    QPointer<QWidget> m_watchedTop;
    QPointer<QWindow> m_watchedWindow;
};
