/*
 * Paints a checkable preview card for one palette and animates the badge that marks it as chosen.
 * setSelected changes the checked state and sends m_badge towards 1 or 0, and the callback given
 * to m_badge asks for a repaint, in which paintEvent reads the badge's current value. A click
 * leaves the checked state alone because nextCheckState does nothing, so the owner has to answer
 * with setSelected. The card shows the swatch's own palette, while the rings, badge and name take
 * their colours from the active theme in m_theme.
 */
#include "ui/theme/ThemeSwatch.h"

#include "ui/theme/MotionTuning.h"
#include "ui/theme/Symbol.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/TextStyles.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Room around the card for the selection ring and the badge that sits on its corner.
constexpr qreal sideMargin = 9;
constexpr qreal topMargin = 9;
constexpr qreal nameGap = 6;

} // namespace

// m_badge is handed m_theme, so m_theme must stay declared before it in the class: members are
// built in declaration order. The badge starts at its end value, so a swatch created selected does
// not animate in.
ThemeSwatch::ThemeSwatch(const ThemePalette &palette, bool selected, QWidget *parent)
    : QAbstractButton(parent)
    , m_theme(this)
    , m_badge(m_theme, [this] { update(); }, selected ? 1.0 : 0.0)
    , m_palette(palette)
{
    setCheckable(true);
    setChecked(selected);
    setText(palette.name);
    setAccessibleName(palette.name + QStringLiteral(" theme"));
    setFont(TextStyles::caption());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

RgbList ThemeSwatch::cardStops(const ThemePalette &palette)
{
    // A palette without a wash gets two dark greys, so the gradient has colours to spread.
    return palette.wash.isEmpty() ? RgbList{0x3A3A3C, 0x0B0B0C} : palette.wash;
}

void ThemeSwatch::setSelected(bool selected)
{
    // Repeating the current state must not start the badge's animation again.
    if (selected == isChecked())
        return;
    setChecked(selected);
    m_badge.animate(selected ? 1.0 : 0.0, MotionCurve::springy(MotionTuning::badge));
    update();
}

void ThemeSwatch::nextCheckState()
{
    // A click asks for this theme; the list of swatches answers by selecting it.
}

QSize ThemeSwatch::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // A name wider than the card widens the widget: a 50-point name gives 62 + 18 = 80, a 70-point
    // one 88. Both sides are rounded up so that fractional font metrics don't cut the text.
    const qreal width = std::max(cardSize.width(), metrics.horizontalAdvance(m_palette.name)) + 2 * sideMargin;
    const qreal height = topMargin + cardSize.height() + nameGap + metrics.height() + 2;
    return {qCeil(width), qCeil(height)};
}

QRectF ThemeSwatch::cardRect() const
{
    // Centred because a long name can make the widget wider than the card and its margins: at
    // width 88 the card starts at 13 instead of 9.
    return QRectF(QPointF((width() - cardSize.width()) / 2.0, topMargin), cardSize);
}

bool ThemeSwatch::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

void ThemeSwatch::paintEvent(QPaintEvent *)
{
    const ResolvedTheme &theme = m_theme.theme();
    const QRectF card = cardRect();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath cardPath;
    cardPath.addRoundedRect(card, 10, 10);
    QLinearGradient wash(card.topLeft(), card.bottomRight());
    setEvenStops(wash, hexColors(cardStops(m_palette)));
    painter.fillPath(cardPath, wash);

    const QRectF pill(QPointF(card.center().x() - pillSize.width() / 2,
                              card.center().y() + 12 - pillSize.height() / 2),
                      pillSize);
    QPainterPath pillPath;
    pillPath.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    QLinearGradient button(pill.topLeft(), pill.topRight());
    setEvenStops(button, hexColors(m_palette.buttonDark));
    painter.fillPath(pillPath, button);
    QPainterPath pillEdge;
    // Inset by half the pen's width, so the hairline stays within the pill.
    pillEdge.addRoundedRect(pill.adjusted(0.25, 0.25, -0.25, -0.25), pill.height() / 2 - 0.25,
                            pill.height() / 2 - 0.25);
    painter.strokePath(pillEdge, QPen(QColor::fromRgbF(1, 1, 1, 0.5f), 0.5));

    if (isSelected()) {
        // The ring is the card's shape grown by 3.5 points, stroked inside its own edge.
        const qreal w = 2.5;
        // With w = 2.5 the path lies 2.25 outside the card and the stroke covers 1 to 3.5, which
        // leaves a gap of 1 point.
        const QRectF ring = card.adjusted(-3.5 + w / 2, -3.5 + w / 2, 3.5 - w / 2, 3.5 - w / 2);
        QPainterPath ringPath;
        ringPath.addRoundedRect(ring, 10 + 3.5 - w / 2, 10 + 3.5 - w / 2);
        painter.strokePath(ringPath, QPen(theme.accent(), w));
    } else {
        QPainterPath ringPath;
        ringPath.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 9.5, 9.5);
        painter.strokePath(ringPath, QPen(SystemColors::primary(theme.isDark, 0.12), 1));
    }

    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        // Keyboard focus: a soft ring just outside where the selection ring goes.
        QPainterPath focusRing;
        // The 2-point stroke covers 5 to 7 points outside the card, clear of the selection ring
        // and within the 9-point top and side margins.
        focusRing.addRoundedRect(card.adjusted(-6, -6, 6, 6), 15, 15);
        painter.strokePath(focusRing, QPen(hexColor(theme.accentHex(), 0.5), 2));
    }

    const double badge = m_badge.value();
    // Values near or below zero draw nothing, which also keeps a collapsed or mirrored scale from
    // the painter.
    if (badge > 0.001) {
        painter.save();
        painter.translate(card.topRight());
        painter.scale(badge, badge);
        // Only the opacity is clamped: a badge value of 1.1 draws a tenth larger but no more than
        // opaque.
        painter.setOpacity(std::clamp(badge, 0.0, 1.0));
        // The mark in white on a disc of the accent: a white disc under the filled circle symbol shows through
        // the symbol's cut-out check.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(0, 0), 5, 5);
        Symbol::paint(painter, QRectF(-9, -9, 18, 18), QStringLiteral("checkmark.circle.fill"), theme.accent(), 17);
        painter.restore();
    }

    painter.setFont(font());
    painter.setPen(isSelected() ? SystemColors::label(theme.isDark) : SystemColors::secondary(theme.isDark));
    const QRectF name(0, card.bottom() + nameGap, width(), height() - card.bottom() - nameGap);
    painter.drawText(name, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, m_palette.name);
}
