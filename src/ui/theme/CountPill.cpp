/*
 * Draws a symbol and a short text on a faintly tinted capsule that sizes itself to the text. A
 * change of text keeps the old one and restarts a roll value from 0 to 1; each step of it
 * repaints, and painting blends the two texts by that value. Colours are looked up at paint time,
 * so a new tint or accent needs only a repaint, while a new text also needs a new layout.
 */
#include "ui/theme/CountPill.h"

#include "ui/theme/Symbol.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/TextRoll.h"
#include "ui/theme/TextStyles.h"
#include "ui/theme/ThemeAccessibility.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal horizontalInset = 8;
constexpr qreal verticalInset = 3;
constexpr qreal iconSize = 13;
constexpr qreal iconGap = 4;

} // namespace

CountPill::CountPill(const QString &text, const QString &symbolName, std::optional<QColor> tint, QWidget *parent)
    : QWidget(parent)
    , m_theme(this)
    , m_roll(m_theme, [this] { update(); }, 1.0)
    , m_text(text)
    , m_symbol(symbolName)
    , m_tint(tint)
{
    ThemeAccessibility::install();
    setFont(TextStyles::caption(QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void CountPill::setText(const QString &text)
{
    if (text == m_text)
        return;
    // Only one old text is kept: a change in the middle of a roll drops the text that was leaving
    // and rolls out the one that was still arriving.
    m_previous = m_text;
    m_text = text;
    setAccessibleName(text);
    // The size policy is fixed, so the layout must ask for sizeHint again or the new text would be
    // squeezed into the old width.
    updateGeometry();
    m_roll.set(0.0);
    m_roll.animate(1.0, TextRoll::curve());
}

void CountPill::setTint(std::optional<QColor> tint)
{
    m_tint = tint;
    update();
}

QColor CountPill::pillColor() const
{
    return m_tint.value_or(m_theme.theme().accent());
}

QSize CountPill::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // With text 20.4 wide this is 16 + 13 + 4 + 20.4 = 53.4, rounded up to 54 so the last glyph is
    // not cut.
    const qreal width = horizontalInset * 2 + iconSize + iconGap + metrics.horizontalAdvance(m_text);
    const qreal height = verticalInset * 2 + std::max(metrics.height(), iconSize);
    return {qCeil(width), qCeil(height)};
}

void CountPill::paintEvent(QPaintEvent *)
{
    const QColor color = pillColor();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    QColor fill = color;
    // Scales the colour's own alpha, so a half-transparent tint fills at 0.07 rather than 0.14.
    fill.setAlphaF(color.alphaF() * 0.14f);
    painter.fillPath(capsule, fill);

    const QRectF icon(horizontalInset, (bounds.height() - iconSize) / 2, iconSize, iconSize);
    Symbol::paint(painter, icon, m_symbol, color, iconSize);

    const QRectF textRect(icon.right() + iconGap, 0, bounds.width() - icon.right() - iconGap, bounds.height());
    // The count is text: the tint marks the pill and its symbol, the words take the label colour so that they read
    // at full contrast on the tinted fill.
    const QColor ink = SystemColors::label(m_theme.theme().isDark);
    painter.setFont(font());
    // Keeps the rolling texts inside the capsule while they move past its top and bottom edges.
    painter.setClipPath(capsule);
    painter.setPen(ink);
    // The old text rolls up and out as the new one rises into place, as counting up does.
    TextRoll::paint(painter, textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_previous, m_text,
                    m_roll.value());
}
