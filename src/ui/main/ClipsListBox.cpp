/*
 * Lays one child out inside a painted rounded frame, with a margin of one that keeps the child off
 * the border.
 */
#include "ui/main/ClipsListBox.h"

#include "ui/theme/SystemColors.h"
#include "ui/theme/ThemeEnvironment.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

ClipsListBox::ClipsListBox(QWidget *child, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(child);
}

void ClipsListBox::paintEvent(QPaintEvent *)
{
    const bool dark = ThemeEnvironment::of(this)->theme().isDark;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // Half a unit in, the border's pen covers whole units: at a width of 100 the path runs from
    // 0.5 to 99.5.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    QColor fill = dark ? QColor(30, 30, 32) : QColor(255, 255, 255);
    fill.setAlphaF(0.6);
    p.fillPath(box, fill);
    p.setPen(QPen(SystemColors::separator(dark), 1));
    p.drawPath(box);
}
