#pragma once

#include "ui/theme/MotionValue.h"
#include "ui/theme/ThemeWatcher.h"

#include <QBrush>
#include <QWidget>

// A disc that pops in from 60 % of its size while a check mark draws itself on it: played once, when it comes on
// screen (the pop on a spring, the tick between 0.22 and 0.62 seconds). With reduced motion the full disc and the
// whole tick show at once. To play it again, show a new one.
class DrawnCheckmark : public QWidget
{
    Q_OBJECT

public:
    // `fill` paints the disc; a gradient in object-bounding coordinates spans the disc (see gradientFill).
    DrawnCheckmark(const QBrush &fill, const QColor &tick, qreal size, QWidget *parent = nullptr);

    // A top-leading to bottom-trailing gradient of `colors` across the disc.
    static QBrush gradientFill(const QList<QColor> &colors);
    // The square the tick is drawn in, for a check mark of `size`, and its line width.
    static QRectF tickRect(qreal size);
    static qreal tickWidth(qreal size) { return 0.1 * size; }

    double discScale() const { return m_pop.value(); }
    double drawnFraction() const { return m_drawn.value(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    ThemeWatcher m_theme;
    MotionValue m_pop;
    MotionValue m_drawn;
    QBrush m_fill;
    QColor m_tick;
    qreal m_size;
    bool m_started = false;
};
