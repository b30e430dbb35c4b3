#pragma once

#include "ui/theme/FrameLoop.h"
#include "ui/theme/MotionValue.h"
#include "ui/theme/ThemeWatcher.h"

#include <QColor>
#include <QWidget>

// One symbol drawn at a given size in one colour. It can pulse without end (a symbol that says work is under way) or
// bounce once (a result that has just arrived); with reduced motion it does neither.
class SymbolIcon : public QWidget
{
    Q_OBJECT

public:
    SymbolIcon(const QString &symbolName, const QColor &color, qreal pixelSize, QWidget *parent = nullptr);

    QString symbolName() const { return m_symbol; }
    void setSymbol(const QString &symbolName);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    void setPulsing(bool on);
    // It pulses while it is shown, unless motion is reduced.
    bool isPulsing() const { return m_wantsPulse && !m_theme.reduceMotion(); }
    // Springs up and back once, after `delay` seconds on the theme's clock.
    void bounce(double delay = 0);
    // The same bounce for a symbol that a view paints itself: `offset` is added to its scale of 1. Nothing moves with
    // reduced motion.
    static void playBounce(MotionValue &offset, double delay = 0);
    double bounceScale() const { return 1.0 + m_bounce.value(); }
    // The share of its colour's opacity the symbol shows now: below 1 while a pulse dims it.
    double pulseOpacity() const;
    // A pulse dims to 35 % and back once in this many seconds, starting at full strength.
    static constexpr double pulsePeriod = 1.2;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void followMotion();

    ThemeWatcher m_theme;
    MotionValue m_bounce;
    FrameLoop m_pulse;
    QString m_symbol;
    QColor m_color;
    qreal m_size;
    bool m_wantsPulse = false;
};
