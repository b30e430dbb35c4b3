#pragma once

#include "ui/theme/MotionValue.h"
#include "ui/theme/ThemeWatcher.h"

#include <QObject>

class QPainter;
class QWidget;

// Makes a card or tile answer the pointer: while the pointer is over it, a faint tint with rounded corners shows
// behind it, and it grows by 1.5 % on a spring. With reduced motion only the tint shows, fading in 0.1 seconds.
// The tint is drawn under the content's own painting. Qt cannot scale a widget together with its children, so the
// growth is for tiles that paint themselves: they call applyScale() in their paint event.
class HoverLift : public QObject
{
    Q_OBJECT

public:
    HoverLift(QWidget *content, qreal cornerRadius);

    // The lift of `content`, if it has one.
    static HoverLift *of(const QWidget *content);

    bool isHovering() const { return m_hovering; }
    // The tint's opacity and the content's scale at this moment.
    double tintOpacity() const { return 0.05 * m_amount.value(); }
    double scale() const;
    // Scales the painter about the centre of `rect` by scale().
    void applyScale(QPainter &painter, const QRectF &rect) const;

    static constexpr double liftScale = 1.015;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setHovering(bool hovering);

    QWidget *m_content;
    qreal m_cornerRadius;
    ThemeWatcher m_theme;
    MotionValue m_amount;
    bool m_hovering = false;
};
