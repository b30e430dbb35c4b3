#pragma once

#include "ui/wagon/WagonFrame.h"
#include "ui/wagon/WagonPaintCache.h"
#include "ui/wagon/WagonPalette.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class QWindow;

// The offload bar's band that shows an offload as a journey: a wagon drives along a road while files are copied,
// slows as the copy nears its end and pulls up at a cabin whose windows light up when the last file is verified.
// It is 112 points tall and as wide as it is given. It redraws at the display rate while the wagon is on its way,
// 30 times a second once it has arrived or stopped, and not at all while it cannot be seen or when motion is
// reduced; then it shows the state its inputs describe at once.
class WagonStrip : public QWidget
{
    Q_OBJECT

public:
    explicit WagonStrip(const WagonStripInput &input = {}, QWidget *parent = nullptr);
    ~WagonStrip() override;

    // The offload's progress, whether it arrived or stopped, and reduced motion (from the theme). The wagon keeps
    // its place: a lower progress than the one shown does not drive it back.
    void setInput(const WagonStripInput &input);
    const WagonStripInput &input() const { return m_input; }

    void setWagonPalette(const WagonPalette &palette);

    // Seconds on the clock the animation follows; by default the wall clock since 1 January 2001, so that the
    // particles' phases do not restart when a strip is made again. Tests set their own.
    void setClock(std::function<double()> clock);

    bool isAnimating() const { return m_timer.isActive(); }
    int frameInterval() const { return m_timer.interval(); }
    const WagonFrame &lastFrame() const { return m_frame; }
    const WagonDriver &driver() const { return m_driver; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int stripHeight = 112;
    static constexpr double cornerRadius = 16.0; // the bottom corners; the top ones are square

    // Seconds since 1 January 2001 on the wall clock.
    static double referenceClock();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow();
    bool windowVisible() const;
    void updateTimer();
    void roundBottomCorners(QImage &frame, double scale);

    WagonStripInput m_input;
    WagonDriver m_driver;
    WagonFrame m_frame;
    WagonPalette m_palette;
    WagonPaintCache m_cache;
    QImage m_cornerMask;     // the bottom-right corner
    QImage m_cornerMaskLeft; // and the bottom-left one
    double m_cornerMaskScale = 0.0;
    QTimer m_timer;
    std::function<double()> m_clock;
    QPointer<QWidget> m_watchedTop;
    QPointer<QWindow> m_watchedWindow;
};
