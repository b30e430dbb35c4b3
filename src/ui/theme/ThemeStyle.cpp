#include "ui/theme/ThemeStyle.h"

#include "ui/theme/CheckmarkShape.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

// `to` laid `t` of the way over `from`: opaque, so that it measures the same on any background.
QColor blend(const QColor &from, const QColor &to, double t)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t));
}

// The palette's text colour at the weight of secondary text, laid over its window.
QColor outlineColor(const QPalette &palette)
{
    return blend(palette.color(QPalette::Window), palette.color(QPalette::WindowText), 0.55);
}

// A menu item that can't be chosen: the palette's text colour two fifths of the way from the menu's background,
// which Fusion paints from the base colour.
QColor dimmedMenuText(const QPalette &palette)
{
    return blend(palette.color(QPalette::Active, QPalette::Base), palette.color(QPalette::Active, QPalette::Text), 0.4);
}

} // namespace

ThemeStyle::ThemeStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

void ThemeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const
{
    if (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const QPalette &palette = option->palette;
    const bool enabled = option->state & State_Enabled;
    const bool on = option->state & (State_On | State_NoChange);
    const bool sunken = option->state & State_Sunken;
    const QColor accent = palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Highlight);
    QColor outline = enabled ? outlineColor(palette) : palette.color(QPalette::Disabled, QPalette::WindowText);
    const bool keyboard = option->state & State_HasFocus && option->state & State_KeyboardFocusChange;
    if (keyboard)
        outline = accent;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QRectF box = QRectF(option->rect).adjusted(1.0, 1.0, -1.0, -1.0);
    const qreal radius = element == PE_IndicatorRadioButton ? box.width() / 2.0 : 3.0;
    QColor fill = on ? accent : palette.color(QPalette::Base);
    if (sunken)
        fill = fill.darker(115);
    painter->setPen(QPen(on ? accent : outline, 1.2));
    painter->setBrush(fill);
    painter->drawRoundedRect(box, radius, radius);

    const QColor mark = palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::HighlightedText);
    if (element == PE_IndicatorRadioButton) {
        if (on) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(mark);
            const qreal dot = box.width() * 0.36;
            painter->drawEllipse(box.center(), dot / 2.0, dot / 2.0);
        }
    } else if (option->state & State_NoChange) {
        painter->setPen(QPen(mark, 1.8, Qt::SolidLine, Qt::RoundCap));
        painter->drawLine(QPointF(box.left() + box.width() * 0.25, box.center().y()),
                          QPointF(box.right() - box.width() * 0.25, box.center().y()));
    } else if (on) {
        painter->setPen(QPen(mark, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(CheckmarkShape::path(box.adjusted(box.width() * 0.22, box.height() * 0.25,
                                                            -box.width() * 0.22, -box.height() * 0.25)));
    }
    if (keyboard) {
        // A box that is on is drawn in the accent already: the keyboard's place is a ring round it, apart from it.
        const QRectF ring = box.adjusted(-2.5, -2.5, 2.5, 2.5);
        // On a dark window the accent stands out from it too little; a lighter shade of it does.
        painter->setPen(QPen(palette.color(QPalette::Window).lightness() < 128 ? accent.lighter(170) : accent, 2.0));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(ring, radius + 2.0, radius + 2.0);
    }
    painter->restore();
}

void ThemeStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (element != CE_MenuItem || !item || item->state & State_Enabled) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The palette's disabled text stays readable for the labels that use it; in a menu, beside items that can be
    // chosen, it read as one of them (in dark most of all).
    QStyleOptionMenuItem dimmed = *item;
    const QColor ink = dimmedMenuText(item->palette);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            dimmed.palette.setColor(group, role, ink);
    QProxyStyle::drawControl(element, &dimmed, painter, widget);
}
