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

void SegmentButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    if (!isChecked()) {
        option.palette.setColor(QPalette::Button, palette().color(QPalette::Base));
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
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
    QStyleOptionToolButton label = option;
    label.palette.setColor(QPalette::ButtonText, ink);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    label.rect = rect().adjusted(frame, frame, -frame, -frame);
    painter.drawControl(QStyle::CE_ToolButtonLabel, label);
}
