/*
 * Turns one chevron symbol a quarter for an open row, and notes the modifier keys of each press so
 * that a click handler can ask for them afterwards.
 */
#include "ui/destination/TreeDisclosure.h"

#include "ui/theme/Symbol.h"
#include "ui/theme/SystemColors.h"

#include <QMouseEvent>
#include <QPainter>

TreeDisclosure::TreeDisclosure(bool expanded, QWidget *parent) : QAbstractButton(parent), m_expanded(expanded)
{
    setFixedSize(10, 12);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void TreeDisclosure::mousePressEvent(QMouseEvent *event)
{
    // Stored before the base class sees the press, because clicked() comes later and carries no
    // modifiers.
    m_recursive = event->modifiers() & (Qt::AltModifier | Qt::ShiftModifier);
    QAbstractButton::mousePressEvent(event);
}

void TreeDisclosure::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    if (m_expanded)
        painter.rotate(90);
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    Symbol::paint(painter, QRectF(-5, -5, 10, 10), QStringLiteral("chevron.right"), SystemColors::secondary(dark), 9);
}
