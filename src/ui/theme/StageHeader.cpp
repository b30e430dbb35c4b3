/*
 * Draws a numbered badge beside an elided title and cross-fades both when the state changes.
 * setState() keeps the outgoing state and runs the transition from 0 to 1; paintEvent() reads that
 * value to weigh the old look against the new. The title is cut at paint time to the current
 * width, so whatever alters the title, width or font also calls followCut() to keep the tooltip
 * matching.
 */
#include "ui/theme/StageHeader.h"

#include "ui/theme/MotionTuning.h"
#include "ui/theme/PlainToolTip.h"
#include "ui/theme/Symbol.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/TextStyles.h"
#include "ui/theme/ThemeAccessibility.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int spacing = 8;

// Mixes each channel in a straight line, alpha included: t of 0 gives `a`, 1 gives `b`.
QColor blend(const QColor &a, const QColor &b, double t)
{
    const auto mix = [t](float x, float y) { return x + (y - x) * float(t); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
                            mix(a.alphaF(), b.alphaF()));
}

} // namespace

// The transition starts at 1, at rest, so the first painting shows only the given state.
StageHeader::StageHeader(int number, const QString &title, StageState state, QWidget *parent)
    : QWidget(parent)
    , m_theme(this)
    , m_transition(m_theme, [this] { update(); }, 1.0)
    , m_number(number)
    , m_title(title)
    , m_state(state)
    , m_previous(state)
{
    ThemeAccessibility::install();
    setFont(TextStyles::headline());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    updateAccessibleText();
}

QString StageHeader::accessibleText(int number, const QString &title, StageState state)
{
    return QStringLiteral("Step ") + QString::number(number) + QStringLiteral(", ") + title + QStringLiteral(", ")
           + spokenStageState(state);
}

void StageHeader::updateAccessibleText()
{
    setAccessibleName(accessibleText(m_number, m_title, m_state));
}

void StageHeader::setState(StageState state)
{
    // Setting the same state again must not restart a fade under way or overwrite the state it
    // fades from.
    if (state == m_state)
        return;
    m_previous = m_state;
    m_state = state;
    updateAccessibleText();
    // Before the first showing there is nothing on screen to fade from, so the new state stands at
    // once.
    if (!m_appeared) {
        m_transition.set(1.0);
        return;
    }
    m_transition.set(0.0);
    m_transition.animate(1.0, MotionTuning::stateChange);
}

void StageHeader::setTitle(const QString &title)
{
    m_title = title;
    updateAccessibleText();
    followCut();
    // The size hint depends on the title, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QString StageHeader::shownTitle() const
{
    // A header 100 wide leaves 100 - 22 - 8 = 70 for the title; one narrower than badge and gap
    // leaves 0, not a negative width.
    return fontMetrics().elidedText(m_title, Qt::ElideRight, std::max(0, width() - badgeSize - spacing));
}

// The leading :: picks the free function; inside the class the plain name would find this method
// instead.
void StageHeader::followCut()
{
    // A title shortened for a narrow window is given whole on hover (screen readers always hear it whole).
    ::followCut(*this, shownTitle(), m_title);
}

void StageHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    followCut();
}

void StageHeader::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        followCut();
}

void StageHeader::showEvent(QShowEvent *)
{
    // Stays set when the header is hidden again, so later changes of state animate.
    m_appeared = true;
}

QSize StageHeader::sizeHint() const
{
    // The title's advance rounded up, and a pixel more: at exactly its whole-pixel advance the eliding already cuts it.
    const QFontMetricsF metrics(font());
    // An advance of 40.3 becomes 41 + 1 = 42, for a hint 22 + 8 + 42 = 72 wide.
    const int title = int(std::ceil(metrics.horizontalAdvance(m_title))) + 1;
    return {badgeSize + spacing + title, std::max(badgeSize, fontMetrics().height())};
}

QSize StageHeader::minimumSizeHint() const
{
    // Room for one wide letter and the ellipsis, so a layout can squeeze a long title.
    return {badgeSize + spacing + fontMetrics().horizontalAdvance(QStringLiteral("W…")),
            std::max(badgeSize, fontMetrics().height())};
}

QBrush StageHeader::badgeFill(const ResolvedTheme &theme, StageState state, const QRectF &rect)
{
    switch (state) {
    case StageState::pending: {
        QColor circle = SystemColors::secondary(theme.isDark);
        // Scales the colour's own alpha, so a colour that is already translucent gets fainter
        // still.
        circle.setAlphaF(circle.alphaF() * 0.15f);
        return circle;
    }
    case StageState::active: {
        if (theme.isPlain)
            return theme.accent();
        // Runs corner to corner of `rect`, which must be in the coordinates the badge is painted
        // in.
        QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
        setEvenStops(gradient, theme.progressColors());
        return gradient;
    }
    case StageState::done:
        return SystemColors::green(theme.isDark);
    }
    return QBrush();
}

void StageHeader::paintBadge(QPainter &painter, StageState state, double opacity) const
{
    if (opacity <= 0)
        return;
    const ResolvedTheme &theme = m_theme.theme();
    const QRectF badge(0, (height() - badgeSize) / 2.0, badgeSize, badgeSize);
    // This may run twice in one painting, so opacity, pen, font and the check's transform must not
    // leak into the next call.
    painter.save();
    painter.setOpacity(opacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(badgeFill(theme, state, badge));
    painter.drawEllipse(badge);
    if (state == StageState::done) {
        // The check grows in from nothing as it fades in.
        painter.translate(badge.center());
        // The origin is now the badge's centre, so the check scales about its middle: at 0.5 its
        // 22-point box is 11 wide. A done badge fading out shrinks the same way.
        painter.scale(opacity, opacity);
        Symbol::paint(painter, QRectF(-badgeSize / 2.0, -badgeSize / 2.0, badgeSize, badgeSize),
                      QStringLiteral("checkmark"), Qt::white, 15);
    } else {
        painter.setFont(TextStyles::sized(12, QFont::Bold));
        painter.setPen(state == StageState::pending ? SystemColors::secondary(theme.isDark)
                                                    : hexColor(theme.onAccent()));
        painter.drawText(badge, Qt::AlignCenter, QString::number(m_number));
    }
    painter.restore();
}

void StageHeader::paintEvent(QPaintEvent *)
{
    const ResolvedTheme &theme = m_theme.theme();
    const double t = m_transition.value();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (t < 1.0)
        paintBadge(painter, m_previous, 1.0 - t);
    // The new badge goes over the old one, their opacities adding up to 1: at t = 0.25 the old has
    // 0.75.
    paintBadge(painter, m_state, t);

    const auto titleColor = [&theme](StageState state) {
        return state == StageState::pending ? SystemColors::secondary(theme.isDark) : SystemColors::label(theme.isDark);
    };
    painter.setFont(font());
    // Only a change to or from pending shifts the title's colour, as the other states share the
    // label colour.
    painter.setPen(t < 1.0 ? blend(titleColor(m_previous), titleColor(m_state), t) : titleColor(m_state));
    const QRectF title(badgeSize + spacing, 0, width() - badgeSize - spacing, height());
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownTitle());
}
