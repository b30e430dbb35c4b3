/*
 * Draws a button row of symbol, title and hover fill, while clicks and keyboard handling come from
 * QAbstractButton. The enter and leave events only set a flag and ask for a repaint, and
 * paintEvent() reads it.
 */
#include "ui/destination/PopoverAction.h"

#include "ui/destination/DestinationStyle.h"
#include "ui/theme/Symbol.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/TextStyles.h"

#include <QPainter>

PopoverAction::PopoverAction(const QString &title, const QString &symbol, QWidget *parent)
    : QAbstractButton(parent), m_theme(this), m_symbol(symbol)
{
    setText(title);
    setAccessibleName(title);
    setFont(TextStyles::body());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

QSize PopoverAction::sizeHint() const
{
    // The 38 beside the text is 8 on the left, 22 for the symbol and its gap, and 8 on the right.
    // paintEvent() takes off the same 38, so the title just fits at this width and is elided in a
    // narrower one.
    return {QFontMetrics(font()).horizontalAdvance(text()) + 16 + 22, QFontMetrics(font()).height() + 10};
}

void PopoverAction::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = m_theme.theme().isDark;
    if (m_hovering) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(SystemColors::primary(dark, 0.08));
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    const QColor ink = SystemColors::label(dark);
    const qreal h = height();
    // Centres the 16-pixel box: in a row 28 high it starts 6 from the top.
    Symbol::paint(painter, QRectF(8, (h - 16) / 2, 16, 16), m_symbol, m_theme.theme().accent(), 14);
    painter.setFont(font());
    painter.setPen(ink);
    const QRectF textRect(8 + 22, 0, width() - 38, h);
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(font()).elidedText(text(), Qt::ElideRight, int(textRect.width())));
}

void PopoverAction::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PopoverAction::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}
