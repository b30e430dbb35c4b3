/*
 * Paints a checkable tool button whose label stays centred as one group. The symbol is kept by
 * name and rendered into an icon with one pixmap for each checked state, and paintEvent picks its
 * branch by the same state: unchecked, the style draws bevel and label; checked, a rounded fill
 * replaces the bevel. contentRect gives both branches the label's place.
 */
#include "ui/theme/SegmentButton.h"

#include "ui/theme/FocusRing.h"
#include "ui/theme/Symbol.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace {

constexpr qreal cornerRadius = 4;

} // namespace

SegmentButton::SegmentButton(QWidget *parent) : QToolButton(parent)
{
    setCheckable(true);
    setAutoRaise(false);
}

void SegmentButton::setSymbol(const QString &symbolName, int pixelSize)
{
    m_symbol = symbolName;
    m_symbolSize = pixelSize;
    paintSymbol();
}

void SegmentButton::paintSymbol()
{
    if (m_symbol.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    QIcon icon;
    // The ink is baked into the pixmaps, Off for the unchecked button and On for the checked one,
    // so a new palette needs a new icon.
    icon.addPixmap(Symbol::pixmap(m_symbol, palette().color(QPalette::ButtonText), m_symbolSize, ratio), QIcon::Normal,
                   QIcon::Off);
    icon.addPixmap(Symbol::pixmap(m_symbol, palette().color(QPalette::HighlightedText), m_symbolSize, ratio),
                   QIcon::Normal, QIcon::On);
    setIcon(icon);
}

void SegmentButton::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        paintSymbol();
}

QRect SegmentButton::contentRect(const QStyleOptionToolButton &option) const
{
    // The symbol and the words are centred as one in the segment, however wide the row makes it, so that the symbol
    // keeps as much room on its left as the words keep on their right.
    int width = 0;
    const bool symbol = !option.icon.isNull() && option.toolButtonStyle != Qt::ToolButtonTextOnly;
    const bool words = !option.text.isEmpty() && option.toolButtonStyle != Qt::ToolButtonIconOnly;
    if (symbol)
        width += option.iconSize.width();
    if (symbol && words)
        width += 4; // the gap the style leaves between a symbol and its words
    if (words)
        width += option.fontMetrics.horizontalAdvance(option.text) + 1;
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    const QRect inside = rect().adjusted(frame, frame, -frame, -frame);
    // Content that does not fit gets the whole inside. Otherwise, with 100 pixels inside and 59 of
    // content, the left margin is 41 / 2 = 20.
    if (width >= inside.width())
        return inside;
    return QRect(inside.left() + (inside.width() - width) / 2, inside.top(), width, inside.height());
}

void SegmentButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    QStyleOptionToolButton label = option;
    label.rect = contentRect(option);
    if (!isChecked()) {
        QStyleOptionToolButton bevel = option;
        bevel.palette.setColor(QPalette::Button, palette().color(QPalette::Base));
        // Text and icon are taken out of the bevel because the style draws a label with
        // CC_ToolButton too; the words would otherwise appear twice.
        bevel.text.clear();
        bevel.icon = QIcon();
        painter.drawComplexControl(QStyle::CC_ToolButton, bevel);
        painter.drawControl(QStyle::CE_ToolButtonLabel, label);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Highlight));
    painter.drawRoundedRect(shape, cornerRadius, cornerRadius);
    const QColor ink = palette().color(QPalette::HighlightedText);
    if (option.state & QStyle::State_HasFocus)
        FocusRing::paintOnFill(painter, shape, cornerRadius, ink);
    // The style draws the words in ButtonText, so the copy's palette is changed to match the ink
    // of the symbol's On pixmap.
    label.palette.setColor(QPalette::ButtonText, ink);
    painter.drawControl(QStyle::CE_ToolButtonLabel, label);
}
