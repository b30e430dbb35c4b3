#pragma once

#include "ui/theme/MotionValue.h"
#include "ui/theme/ThemeWatcher.h"

#include <QObject>

class QPainter;
class QWidget;

// Makes a card or tile answer the pointer: while the pointer is over it, a faint tint with rounded corners shows
// behind it, and it grows by 1.5 % on a spring. With reduced motion only the tint shows, fading in 0.1 seconds.
// The tint is drawn under the content's own painting. Qt cannot scale a widget together with its children, so the
// growth is for tiles that paint themselves: they call applyScale() in their paint event. A view that draws many
// tiles itself follows the pointer on its own: it says which tile is under it with setHovering() and draws the tint
// and the scale of that one tile.
class HoverLift : public QObject
{
    Q_OBJECT

public:
    enum class Follow { pointer, owner };
    HoverLift(QWidget *content, qreal cornerRadius, Follow follow = Follow::pointer);

    // The lift of `content`, if it has one.
    static HoverLift *of(const QWidget *content);

    bool isHovering() const { return m_hovering; }
    // The tint's opacity and the content's scale at this moment.
    double tintOpacity() const { return tintStrength * m_amount.value(); }
    double scale() const;
    // Scales the painter about the centre of `rect` by scale().
    void applyScale(QPainter &painter, const QRectF &rect) const;
    // Follow::owner: the pointer came onto (or left) what the lift is drawn for.
    void setHovering(bool hovering);

    static constexpr double liftScale = 1.015;
    // The tint's opacity when fully lifted.
    static constexpr double tintStrength = 0.05;
    // Moves a lift's amount (0 at rest, 1 lifted) towards the pointer's state: a spring, or with reduced motion a
    // tenth of a second's fade of the tint alone.
    static void follow(MotionValue &amount, bool hovering, bool reduceMotion);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_content;
    qreal m_cornerRadius;
    ThemeWatcher m_theme;
    MotionValue m_amount;
    bool m_hovering = false;
};
