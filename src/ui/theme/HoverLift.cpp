#include "ui/theme/HoverLift.h"

#include "ui/theme/SystemColors.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

HoverLift::HoverLift(QWidget *content, qreal cornerRadius, Follow follow)
    : QObject(content)
    , m_content(content)
    , m_cornerRadius(cornerRadius)
    , m_theme(content)
    , m_amount(m_theme, [content] { content->update(); })
{
    if (follow == Follow::pointer)
        content->installEventFilter(this);
}

HoverLift *HoverLift::of(const QWidget *content)
{
    return content ? content->findChild<HoverLift *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

double HoverLift::scale() const
{
    if (m_theme.reduceMotion())
        return 1.0;
    return 1.0 + (liftScale - 1.0) * m_amount.value();
}

void HoverLift::applyScale(QPainter &painter, const QRectF &rect) const
{
    const double s = scale();
    if (s == 1.0)
        return;
    painter.translate(rect.center());
    painter.scale(s, s);
    painter.translate(-rect.center());
}

void HoverLift::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    follow(m_amount, hovering, m_theme.reduceMotion());
}

void HoverLift::follow(MotionValue &amount, bool hovering, bool reduceMotion)
{
    const double target = hovering ? 1.0 : 0.0;
    if (reduceMotion)
        amount.fade(target, MotionCurve::easeOut(0.1));
    else
        amount.animate(target, MotionCurve::springy(0.25, 0.7));
}

bool HoverLift::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_content)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        setHovering(true);
        break;
    case QEvent::Leave:
        setHovering(false);
        break;
    case QEvent::Paint: {
        // Drawn before the content paints itself, so the tint lies behind it.
        const double opacity = tintOpacity();
        if (opacity > 0) {
            QPainter painter(m_content);
            painter.setRenderHint(QPainter::Antialiasing);
            const QRectF rect = m_content->rect();
            applyScale(painter, rect);
            painter.setPen(Qt::NoPen);
            painter.setBrush(SystemColors::primary(m_theme.theme().isDark, opacity));
            painter.drawRoundedRect(rect, m_cornerRadius, m_cornerRadius);
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
