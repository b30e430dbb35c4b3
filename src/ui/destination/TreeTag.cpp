/*
 * Paints a short text centred in a pill of the secondary colour at 15 percent opacity, sized from
 * the font and the text alone.
 */
#include "ui/destination/TreeTag.h"

#include "ui/destination/DestinationStyle.h"
#include "ui/theme/SystemColors.h"

#include <QPainter>

TreeTag::TreeTag(const QString &text, QWidget *parent) : QWidget(parent), m_theme(this), m_text(text)
{
    setObjectName(QStringLiteral("treeTag"));
    setFont(DestinationStyle::caption2(QFont::DemiBold));
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TreeTag::sizeHint() const
{
    // A text 40 pixels wide in a font 12 high asks for 50 by 14; paintEvent() then rounds the
    // corners by 7, half the height, which makes the ends full half circles.
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(m_text) + 10, metrics.height() + 2};
}

void TreeTag::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = m_theme.theme().isDark;
    QColor fill = SystemColors::secondary(dark);
    fill.setAlphaF(0.15);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.setFont(font());
    painter.setPen(SystemColors::secondary(dark));
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}
