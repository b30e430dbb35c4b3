/*
 * A push button that paints itself entirely, from the theme and two animated amounts: how far it
 * is pressed and how far a new title has rolled in. State changes only set a target or a flag and
 * ask for a repaint; paintEvent then layers glow, fill, border, press shade, focus ring and title,
 * in that order. The glow is prepared ahead by makeGlow, which has to run again whenever the shape
 * or the theme's glow colour changes. Size hint, hit test and painting all take their measures
 * from metrics, so they agree on one shape.
 */
#include "ui/theme/ThemeProminentButton.h"

#include "ui/theme/FocusRing.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/TextRoll.h"
#include "ui/theme/TextStyles.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

// Both motion values are built from m_theme, so it must stay declared before them in the class.
// The roll starts at 1, its resting value, so the first title is drawn without moving.
ThemeProminentButton::ThemeProminentButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
    , m_theme(this, [this] { makeGlow(); })
    , m_press(m_theme, [this] { update(); })
    , m_roll(m_theme, [this] { update(); }, 1.0)
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(metrics(m_controlSize).font);
    // Both signals lead to the same slot, which reads the button's state instead of relying on
    // which signal came.
    connect(this, &QAbstractButton::pressed, this, &ThemeProminentButton::followPressed);
    connect(this, &QAbstractButton::released, this, &ThemeProminentButton::followPressed);
}

ThemeProminentButton::Metrics ThemeProminentButton::metrics(ControlSize size)
{
    if (size == ControlSize::large)
        return {8, 14, 6, 30, TextStyles::body(QFont::DemiBold)};
    return {6, 10, 3, 22, TextStyles::callout(QFont::DemiBold)};
}

void ThemeProminentButton::rollText(const QString &text)
{
    if (text == this->text())
        return;
    // A title that changes again while it rolls lands the roll under way on the newest title.
    const bool overtaken = m_roll.isAnimating() && !m_previousText.isEmpty();
    // If "1" is rolling to "2" when "3" arrives, "1" stays the leaving title and "3" replaces "2"
    // without restarting the roll.
    if (!overtaken)
        m_previousText = this->text();
    setText(text);
    updateGeometry();
    // With no earlier title there is nothing to roll away, so the new text simply stands.
    if (overtaken || m_previousText.isEmpty())
        return;
    m_roll.set(0.0);
    // Landed: the button may narrow to its title again.
    m_roll.animate(1.0, TextRoll::curve(), [this] { updateGeometry(); });
}

void ThemeProminentButton::setControlSize(ControlSize size)
{
    if (size == m_controlSize)
        return;
    m_controlSize = size;
    setFont(metrics(size).font);
    updateGeometry();
    // The corner radius may have changed, 6 to 8 for large, and a resize that would remake the
    // glow need not follow. m_controlSize is already set because makeGlow reads it.
    makeGlow();
    update();
}

QSize ThemeProminentButton::sizeHint() const
{
    const Metrics m = metrics(m_controlSize);
    const QFontMetricsF fm(m.font);
    // While a title rolls the button is as wide as the wider of the two, so that neither is cut as it passes.
    qreal textWidth = fm.horizontalAdvance(text());
    if (m_roll.isAnimating() && !m_previousText.isEmpty())
        textWidth = std::max(textWidth, fm.horizontalAdvance(m_previousText));
    const qreal w = textWidth + 2 * m.horizontalMargin;
    const qreal h = std::max(m.minimumHeight, fm.height() + 2 * m.verticalMargin);
    // A regular title 50 wide with a font height of 14 gives 50 + 20 = 70 by 22, the minimum
    // height; the glow margins make the widget 78 by 30. shapeRect takes the same margins off
    // again.
    return QSize(qCeil(w), qCeil(h)).grownBy(glowMargins);
}

QSize ThemeProminentButton::minimumSizeHint() const
{
    return sizeHint();
}

QRectF ThemeProminentButton::shapeRect() const
{
    return QRectF(rect().marginsRemoved(glowMargins));
}

bool ThemeProminentButton::hitButton(const QPoint &pos) const
{
    // Clicks on the glow's margin or outside the rounded corners do not count, although they fall
    // inside the widget.
    const qreal radius = metrics(m_controlSize).cornerRadius;
    QPainterPath shape;
    shape.addRoundedRect(shapeRect(), radius, radius);
    return shape.contains(QPointF(pos));
}

bool ThemeProminentButton::isPressedNow() const
{
    return isDown() && isEnabled();
}

void ThemeProminentButton::followPressed()
{
    const bool pressed = isPressedNow();
    // m_pressedShown is the state last animated towards, so repeated calls do not restart the
    // animation.
    if (pressed == m_pressedShown)
        return;
    m_pressedShown = pressed;
    m_press.animate(pressed ? 1.0 : 0.0, MotionCurve::easeOut(0.12));
}

void ThemeProminentButton::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    QPushButton::enterEvent(event);
}

void ThemeProminentButton::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QPushButton::leaveEvent(event);
}

void ThemeProminentButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        // isPressedNow is false for a disabled button, so disabling it while it is held down
        // brings the press amount back to 0.
        followPressed();
        update();
    }
    QPushButton::changeEvent(event);
}

void ThemeProminentButton::resizeEvent(QResizeEvent *event)
{
    makeGlow();
    QPushButton::resizeEvent(event);
}

void ThemeProminentButton::makeGlow()
{
    const qreal radius = metrics(m_controlSize).cornerRadius;
    QPainterPath shape;
    // The glow sits 1 lower than the button, in keeping with glowMargins, which leaves 3 above and
    // 5 below.
    shape.addRoundedRect(shapeRect().translated(0, 1), radius, radius);
    m_glow = SoftShadow::make(shape, Qt::NoPen, hexColor(m_theme.theme().glow()), 4, devicePixelRatioF());
}

void ThemeProminentButton::paintEvent(QPaintEvent *)
{
    const ResolvedTheme &theme = m_theme.theme();
    const Metrics m = metrics(m_controlSize);
    const bool enabled = isEnabled();
    const bool plain = theme.isPlain;
    const double press = enabled ? m_press.value() : 0.0;
    const QRectF shape = shapeRect();
    QPainterPath path;
    path.addRoundedRect(shape, m.cornerRadius, m.cornerRadius);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    if (enabled && !plain && !m_glow.isNull()) {
        // The glow fades from 0.28 at rest to 0.12 when fully pressed. The opacity is set back to
        // 1 afterwards because the same painter draws everything that follows.
        painter.setOpacity(0.28 - 0.16 * press);
        m_glow.draw(painter, shape);
        painter.setOpacity(1);
    }

    // Disabled is tested before plain, so a disabled button looks the same in both: a faint fill
    // with no glow, border or press shade.
    if (!enabled) {
        painter.fillPath(path, SystemColors::primary(theme.isDark, 0.08));
    } else if (plain) {
        painter.fillPath(path, hexColor(theme.solidFill()));
    } else {
        painter.fillPath(path, theme.buttonGradient(shape));
        const double sheen = m_hovering ? 0.07 * (1.0 - press) : 0.0;
        if (sheen > 0)
            painter.fillPath(path, hexColor(theme.buttonText(), sheen));
    }

    if (enabled) {
        const qreal width = plain ? 1.0 : 0.5;
        QPainterPath inner;
        // A stroke is centred on its path, so the path moves in by half the width and its radius
        // shrinks as much: with width 1 and radius 8, inset 0.5 and radius 7.5 put the outer edge
        // exactly on the button's.
        inner.addRoundedRect(shape.adjusted(width / 2, width / 2, -width / 2, -width / 2), m.cornerRadius - width / 2,
                             m.cornerRadius - width / 2);
        if (plain) {
            painter.strokePath(inner, QPen(SystemColors::primary(theme.isDark, 0.6), width));
        } else {
            QLinearGradient edge(shape.topLeft(), shape.bottomLeft());
            edge.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.28f));
            edge.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0.04f));
            painter.strokePath(inner, QPen(QBrush(edge), width));
        }
    }

    if (press > 0)
        painter.fillPath(path, QColor::fromRgbF(0, 0, 0, float(0.16 * press)));

    // Qt sets this attribute on the window when focus moves by keyboard, so a click alone does not
    // bring up the ring.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange))
        FocusRing::paintOnFill(painter, shape, m.cornerRadius,
                               enabled ? hexColor(theme.buttonText()) : SystemColors::tertiary(theme.isDark),
                               hexColor(theme.accentHex()));

    painter.setFont(m.font);
    painter.setPen(enabled ? hexColor(theme.buttonText()) : SystemColors::tertiary(theme.isDark));
    const QRectF label = shape.adjusted(m.horizontalMargin, m.verticalMargin, -m.horizontalMargin, -m.verticalMargin);
    // A spring may run past its target: 1.05 is drawn as the resting title, and a value below 0 is
    // held at 0.
    const double roll = std::clamp(m_roll.value(), 0.0, 1.2);
    if (roll >= 1.0 || m_previousText.isEmpty()) {
        painter.drawText(label, Qt::AlignCenter | Qt::TextSingleLine, text());
        return;
    }
    // The old text rolls up and out as the new one rises into its place, both within the button's shape.
    painter.setClipPath(path);
    TextRoll::paint(painter, label, Qt::AlignCenter | Qt::TextSingleLine, m_previousText, text(), roll);
}
